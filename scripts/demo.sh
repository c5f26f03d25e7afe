#!/usr/bin/env bash
# The demo: packs the sample saver "Tide Pool" into an installer around the shipped 32-bit build,
# lists and verifies it, then installs it quietly ("/q") under 32-bit Wine (through qemu-user on
# this machine) in a 32-bit prefix on a virtual display, and shows what it left behind: the engine,
# the data directory, system.ini, the uninstall entry, the exit code and a screenshot of the readme
# the installer opened. Then it resets the prefix and runs the installer with its window: screenshots
# of the window ready (plain, and the bitmap sample's licence layout), during the install and at
# the control panel question go to build/demo/*.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/demo
win32=$root/build/win32
sspack=$root/build/host/src/sspack/sspack
mkdir -p "$out"

echo "== packing the sample saver with the shipped 32-bit installer and impborl.dll"
bash "$root/samples/build-sample.sh" "$sspack" "$win32/src/installer/installer.exe" \
  "$win32/testing/stand-ins/engine/saver_engine.scr" "$win32/src/dcl/dll/impborl.dll" \
  "$out/Tide Pool Setup.exe"
"$sspack" list "$out/Tide Pool Setup.exe"

state=$out/wine
"$root/scripts/wine-session.sh" start "$state" win32 "$win32/testing/stand-ins/flash_player/flash_player_9_0_0.ocx"
trap '"$root/scripts/wine-session.sh" stop "$state"' EXIT
eval "$("$root/scripts/wine-session.sh" env "$state")"
# Every run starts from the pristine prefix, so the demo shows a first install.
"$WINESERVER" -k >/dev/null 2>&1 || true
rsync -a --delete "$state/template/" "$WINEPREFIX/"

sysdir=$WINEPREFIX/drive_c/windows/system32
temp=$(ls -d "$WINEPREFIX"/drive_c/users/*/Temp | grep -v /Public/ | head -n 1)

echo "== installing quietly: \"Tide Pool Setup.exe\" /q"
set +e
"$WINE" "$out/Tide Pool Setup.exe" /q
code=$?
set -e
echo "   exit code: $code (0 is success)"

echo "== the engine and the saver's data directory in the system directory:"
ls -l "$sysdir/Tide Pool.scr" | sed "s|$sysdir/|  |"
(cd "$sysdir/Tide Pool dir" && find . -type f | sort | sed 's|^\./|  Tide Pool dir/|')
echo "== system.ini [boot]:"
grep -i '^SCRNSAVE.EXE' "$WINEPREFIX/drive_c/windows/system.ini" | sed 's/^/  /'
echo "== uninstall entry:"
"$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tide Pool' 2>/dev/null \
  | tr -d '\r' | grep -v '^$' | sed 's/^/  /'

# The installer opened its readme through the shell; let Notepad draw, keep a picture, close it.
for _ in $(seq 50); do
  xwininfo -root -tree -display "$DISPLAY" 2>/dev/null | grep -q 'readme.txt - Notepad' && break
  sleep 0.2
done
sleep 1
xwd -root -display "$DISPLAY" | convert xwd:- "$out/readme-opened.png"
echo "== screenshot of the opened readme: $out/readme-opened.png"
"$WINE" taskkill /im notepad.exe >/dev/null 2>&1 || true

echo "== work directories left in TEMP:"
ls -d "$temp"/ZQF* 2>/dev/null | sed "s|$temp|  %TEMP%|" || echo "  none (removed)"
[ "$code" -eq 0 ]

echo "== the installer window (a fresh prefix, so the saver is new again)"
bash "$root/samples/build-sample.sh" "$sspack" "$win32/src/installer/installer.exe" \
  "$win32/testing/stand-ins/engine/saver_engine.scr" "$win32/src/dcl/dll/impborl.dll" \
  "$out/Tide Pool Setup (licence).exe" bitmap >/dev/null
"$WINESERVER" -k >/dev/null 2>&1 || true
rsync -a --delete "$state/template/" "$WINEPREFIX/"
driver=$win32/testing/demo/demo_driver.exe
winout="Z:${out//\//\\}"
"$WINE" "$driver" "$out/Tide Pool Setup.exe" "Install Screen Saver: Tide Pool" "$winout" \
  window-plain-ready.bmp install window-installing.bmp window-control-panel-question.bmp
# The install opened its readme; close it so that only the next window is on the screen.
"$WINE" taskkill /im notepad.exe >/dev/null 2>&1 || true
"$WINE" "$driver" "$out/Tide Pool Setup (licence).exe" "Install Screen Saver: Tide Pool" "$winout" \
  window-licence-ready.bmp
"$WINE" taskkill /im notepad.exe >/dev/null 2>&1 || true
echo "== the movie splash on a machine without a player: the carried setup installs the stand-in player"
bash "$root/samples/build-sample.sh" "$sspack" "$win32/src/installer/installer.exe" \
  "$win32/testing/stand-ins/engine/saver_engine.scr" "$win32/src/dcl/dll/impborl.dll" \
  "$out/Tide Pool Setup (movie).exe" movie "$win32/testing/stand-ins/flash_setup/flashax7.exe" >/dev/null
"$WINESERVER" -k >/dev/null 2>&1 || true
rsync -a --delete "$state/template/" "$WINEPREFIX/"
"$WINE" reg delete 'HKCR\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}' /f >/dev/null 2>&1
rm -rf "$sysdir/Macromed"
# The stand-in setup's closing prompt is left out, so that the screenshot shows the movie alone.
FLASH_SETUP_NO_PROMPT=1 "$WINE" "$driver" "$out/Tide Pool Setup (movie).exe" "Install Screen Saver: Tide Pool" \
  "$winout" window-movie-playing.bmp
echo "   player installed by the carried setup:"
ls -l "$sysdir/Macromed/Flash/Flash.ocx" | sed "s|$sysdir/|  |"
"$WINE" reg query 'HKCR\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}\InprocServer32' 2>/dev/null \
  | tr -d '\r' | grep -v '^$' | sed 's/^/  /'
for shot in window-plain-ready window-licence-ready window-installing window-control-panel-question \
  window-movie-playing; do
  convert "$out/$shot.bmp" "$out/$shot.png" && rm -f "$out/$shot.bmp"
  echo "   $out/$shot.png"
done
