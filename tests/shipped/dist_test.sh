#!/usr/bin/env bash
# The release archive as an author on Windows meets it: made by scripts/make-dist.sh (what
# make dist runs), unpacked into a fresh Wine prefix (a copy of the build tree's pristine one, with
# a session of its own), where the sample's build.bat builds and checks the installer with
# sspack.exe alone, and the installer then installs the sample quietly.
# Usage: dist_test.sh HOST_BUILD WIN32_BUILD   (WINE_STATE_DIR: the build tree's Wine state)
set -euo pipefail
host=$1 win32=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(cd "${WINE_STATE_DIR:?run under the wine_session fixture}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

state=$(mktemp -d "$tree/dist-test.XXXXXX")
trap '"$root/scripts/wine-session.sh" stop "$state" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT
archive=$(bash "$root/scripts/make-dist.sh" "$host" "$win32" "$state/dist")
[[ $(basename "$archive") =~ ^sspack-[0-9]+\.[0-9]+\.[0-9]+\.zip$ ]] || fail "archive name: $archive"
listing=$(cmake -E tar tf "$archive")
for file in sspack.exe installer.exe impborl.dll slideshow.scr authors-guide.txt sample/build.bat sample/sample.toml \
            sample/data.toml sample/splash.jpg sample/shore.jpg "sample/Tide Pool.scr"; do
  grep -qx "sspack-[0-9.]*/$file" <<<"$listing" || fail "the archive has no $file"
done
cmp "$win32/src/installer/installer.exe" <(cd "$state" && cmake -E tar xf "$archive" && cat sspack-*/installer.exe) ||
  fail "the archive's installer.exe is not the shipped one"
rm -rf "$state"/sspack-*

cp "$tree/arch" "$state/arch"
rsync -a "$tree/template/" "$state/template/"
rsync -a "$tree/template/" "$state/prefix/"
"$root/scripts/wine-session.sh" start "$state" >/dev/null
eval "$("$root/scripts/wine-session.sh" env "$state")"
drive_c=$WINEPREFIX/drive_c
mkdir -p "$drive_c/Saver Tools"
(cd "$drive_c/Saver Tools" && cmake -E tar xf "$archive")
dist=$(cd "$drive_c/Saver Tools" && echo sspack-*)
[ -f "$drive_c/Saver Tools/$dist/sspack.exe" ] || fail "nothing unpacked"

"$WINE" cmd /c "C:\\Saver Tools\\$dist\\sample\\build.bat" >"$state/build.log" 2>&1 || fail "build.bat: $(cat "$state/build.log")"
sample="$drive_c/Saver Tools/$dist/sample"
[ -f "$sample/Tide Pool Setup.exe" ] || fail "build.bat made no installer: $(cat "$state/build.log")"
grep -q 'OK (0 faults, 0 notes)' "$state/build.log" || fail "build.bat did not verify: $(cat "$state/build.log")"

status=0
"$WINE" "C:\\Saver Tools\\$dist\\sample\\Tide Pool Setup.exe" /q >/dev/null 2>&1 || status=$?
[ "$status" = 0 ] || fail "the quiet install ended with $status"
system=$drive_c/windows/system32
cmp "$sample/Tide Pool.scr" "$system/Tide Pool.scr" || fail "the engine is not installed"
cmp "$sample/Tide Pool.scr" "$drive_c/Saver Tools/$dist/slideshow.scr" || fail "the sample's engine is not slideshow.scr"
for picture in shore.jpg reef.jpg dusk.jpg; do
  cmp "$sample/$picture" "$system/Tide Pool dir/$picture" || fail "the data file's $picture is not installed"
done
echo "release archive: OK ($(basename "$archive"))"
