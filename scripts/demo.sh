#!/usr/bin/env bash
# The demo: runs the freshly built installer under Wine in a virtual display, shows what it put on
# the screen (a screenshot in build/demo/) and what it left on the disk, then ends it cleanly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/demo
mkdir -p "$out"
state=$out/wine
installer=${INSTALLER:-$root/build/win/src/installer/installer.exe}

"$root/scripts/wine-session.sh" start "$state"
trap '"$root/scripts/wine-session.sh" stop "$state"' EXIT
eval "$("$root/scripts/wine-session.sh" env "$state")"

temp_unix=$(winepath -u 'C:\users\root\Temp' 2>/dev/null || echo "$WINEPREFIX/drive_c/users/root/Temp")
echo "== starting installer.exe under Wine (display $DISPLAY)"
wine "$installer" &
pid=$!
for _ in $(seq 50); do
  ls -d "$temp_unix"/ZQF* >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
xwd -root -display "$DISPLAY" | convert xwd:- "$out/preparing-window.png"
echo "== screenshot: $out/preparing-window.png"
echo "== work directory while the installer runs:"
ls -d "$temp_unix"/ZQF* 2>/dev/null | sed "s|$temp_unix|  %TEMP%|"
echo "== closing the preparing window"
wine taskkill /im installer.exe >/dev/null 2>&1 || kill "$pid"
wait "$pid" || true
echo "== work directories after the run:"
ls -d "$temp_unix"/ZQF* 2>/dev/null | sed "s|$temp_unix|  %TEMP%|" || echo "  none (removed)"
