#!/usr/bin/env bash
# sspack.exe under 32-bit Wine, used as an author on Windows would: Windows paths (drive letters,
# backslashes, spaces) and names in the ANSI code page. It builds the sample into the same
# installer, byte for byte, as the Linux sspack; lists, verifies and extracts it as the Linux one
# does; ends with the same exit statuses; answers an author's mistakes as the Linux one does; and
# makes a picture saver from a folder given as its only argument (a folder dropped on it), with the
# installer program, library and engine beside it as the release archive keeps them.
# Usage: sspack_exe_test.sh SSPACK_EXE HOST_SSPACK STUB ENGINE IMPBORL SLIDESHOW   (in the build's Wine session)
set -euo pipefail
sspack_exe=$1 host_sspack=$2 stub=$3 engine=$4 impborl=$5 slideshow=$6
root=$(cd "$(dirname "$0")/../.." && pwd)
eval "$("$root/scripts/wine-session.sh" env "${WINE_STATE_DIR:?run under the wine_session fixture}")"
fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { echo "Z:$1" | tr / '\\'; }
drive_c=$WINEPREFIX/drive_c

work=$(mktemp -d "$(dirname "$sspack_exe")/sspack exe test.XXXXXX")
outside="$drive_c/sspack exe test"
trap 'rm -rf "$work" "$outside"' EXIT
rm -rf "$outside"
mkdir -p "$outside"
cp "$sspack_exe" "$outside/sspack.exe"
exe='C:\sspack exe test\sspack.exe'
run() { "$WINE" "$exe" "$@"; }

# The reference: the Linux build of the sample, and its content folder.
"$root/samples/build-sample.sh" "$host_sspack" "$stub" "$engine" "$impborl" "$work/linux/Tide Pool Setup.exe" >/dev/null
content="$work/linux/Tide Pool Setup-content"
cp "$stub" "$outside/installer.exe"
cp "$engine" "$outside/Tide Pool.scr"
cp "$impborl" "$outside/impborl.dll"

run data --manifest "$(winpath "$content/data.toml")" -o 'C:\sspack exe test\saver.ssd' >/dev/null
cmp "$content/saver.ssd" "$outside/saver.ssd" || fail "the data file differs from the Linux one"
run build "$(winpath "$content/sample.toml")" -o 'C:\sspack exe test\Tide Pool Setup.exe' \
  --stub 'C:\sspack exe test\installer.exe' --slot 'engine=C:\sspack exe test\Tide Pool.scr' \
  --slot 'compression_library=C:\sspack exe test\impborl.dll' --slot 'data_file=C:\sspack exe test\saver.ssd' >/dev/null
cmp "$work/linux/Tide Pool Setup.exe" "$outside/Tide Pool Setup.exe" || fail "the installer differs from the Linux one"

listing=$(run list 'C:\sspack exe test\Tide Pool Setup.exe' | tr -d '\r')
[ "$listing" = "$("$host_sspack" list "$work/linux/Tide Pool Setup.exe")" ] || fail "list differs: $listing"
out=$(run verify 'C:\sspack exe test\Tide Pool Setup.exe' | tr -d '\r') || fail "verify: $out"
[ "$out" = $'Flash Player: not needed\nC:\\sspack exe test\\Tide Pool Setup.exe: OK (0 faults, 0 notes)' ] ||
  fail "verify says: $out"
run extract 'C:\sspack exe test\Tide Pool Setup.exe' -d 'C:\sspack exe test\out' >/dev/null
"$host_sspack" extract "$work/linux/Tide Pool Setup.exe" -d "$work/linux-out" >/dev/null
diff -r "$work/linux-out" "$outside/out" >/dev/null || fail "extract differs: $(diff -rq "$work/linux-out" "$outside/out")"

# Exit statuses: a fault found 1, a file missing 1, a usage error 2, as on Linux.
cp "$outside/Tide Pool Setup.exe" "$outside/damaged.exe"
printf '\377' | dd of="$outside/damaged.exe" bs=1 seek=200000 conv=notrunc status=none
status_of() { local status=0; "$@" >/dev/null 2>&1 || status=$?; echo "$status"; }
[ "$(status_of run verify 'C:\sspack exe test\damaged.exe')" = 1 ] || fail "verify of a damaged installer"
[ "$(status_of "$host_sspack" verify "$outside/damaged.exe")" = 1 ] || fail "Linux verify of a damaged installer"
[ "$(status_of run list 'C:\no such folder\x.exe')" = 1 ] || fail "list of a missing file"
[ "$(status_of run build)" = 2 ] || fail "build without arguments"
[ "$(status_of run verify --type nothing x.exe)" = 2 ] || fail "an unknown --type"

# An author's mistakes get the Linux sspack's answers, with the Windows paths as typed: help and the
# version the Windows way too, a misspelt command named, a manifest's line, a picture refused, and
# where to put osslsigncode.exe.
output_of() { local status=0 text; text=$("$@" 2>&1) || status=$?; printf '%s\n%s' "$status" "$text" | tr -d '\r'; }
for help in '/?' -h; do
  out=$(output_of run "$help")
  [ "$(head -1 <<<"$out")" = 0 ] && grep -q '^Usage: sspack' <<<"$out" || fail "sspack.exe $help: $out"
done
[ "$(output_of run --version)" = "$(output_of "$host_sspack" --version)" ] || fail "--version: $(output_of run --version)"
[ "$(output_of run biuld)" = "$(output_of "$host_sspack" biuld)" ] || fail "unknown command: $(output_of run biuld)"
grep -q '^2$' <<<"$(output_of run biuld | head -1)" || fail "unknown command's exit code"
sed 's|^file = "splash.jpg"|file = "art\\bg.jpg"|' "$content/sample.toml" >"$outside/mistake.toml"
line=$(grep -nF 'art\bg' "$outside/mistake.toml" | cut -d: -f1)
expected="1
sspack: C:\sspack exe test\mistake.toml:$line: file \"art\\x08g.jpg\" holds a backspace (\\b): in double quotes \"\\\" starts an escape; write file = \"art/bg.jpg\" or file = 'art\\bg.jpg'"
out=$(output_of run build 'C:\sspack exe test\mistake.toml' -o 'C:\sspack exe test\m.exe' \
  --stub 'C:\sspack exe test\installer.exe')
[ "$out" = "$expected" ] || fail "manifest mistake: $out"
cp "$content/splash.jpg" "$outside/picture.jpg"
out=$(output_of run list 'C:\sspack exe test\picture.jpg')
[ "$out" = "1
sspack: C:\sspack exe test\picture.jpg: neither a saver installer nor a data file (a JPEG picture)" ] || fail "list of a picture: $out"
out=$(output_of run build "$(winpath "$content/sample.toml")" -o 'C:\sspack exe test\s.exe' \
  --stub 'C:\sspack exe test\installer.exe' --sign --pkcs12 'C:\sspack exe test\me.p12')
grep -q 'osslsigncode.exe was not found: put it (with the DLLs that come with it) in the folder of sspack.exe' <<<"$out" ||
  fail "missing osslsigncode.exe: $out"
[ ! -e "$outside/s.exe" ] || fail "an unsigned installer was written"

# Names in the ANSI code page (1252 here): a member file "café.txt" is stored as caf\xE9.txt, and an
# output named with the euro sign (0x80 in the code page) is written under that name. (Wine takes
# this script's UTF-8 arguments and hands the program their ANSI form.)
mkdir -p "$outside/members"
printf 'caf\n' >"$outside/members/café.txt"
run data 'C:\sspack exe test\members' -o 'C:\sspack exe test\Menu €.ssd' >/dev/null
[ -f "$outside/Menu €.ssd" ] || fail "no output named with the euro sign: $(ls "$outside")"
grep -q 'caf\\xE9.txt$' <<<"$(run list 'C:\sspack exe test\Menu €.ssd' | tr -d '\r')" ||
  fail "member name not in the ANSI code page"
run extract 'C:\sspack exe test\Menu €.ssd' -d 'C:\sspack exe test\members out' >/dev/null
cmp "$outside/members/café.txt" "$outside/members out/café.txt" || fail "extracted member name"
# A folder dropped on sspack.exe: "<title> Setup.exe" beside the folder, the same bytes as the Linux
# sspack's pictures command makes of it. Input is not a console here, so it does not wait for a key.
kit="$outside/kit"
mkdir -p "$kit" "$outside/My Photos/more"
cp "$sspack_exe" "$kit/sspack.exe"
cp "$stub" "$kit/installer.exe"
cp "$impborl" "$kit/impborl.dll"
cp "$slideshow" "$kit/slideshow.scr"
convert -size 640x480 gradient:'#7fc4e8-#0b3d6b' -quality 70 "$outside/My Photos/beach.jpg"
convert -size 300x200 xc:none -fill '#e86b5a' -draw 'circle 150,100 150,20' "$outside/My Photos/more/sun.png"
convert -size 400x300 plasma:fractal -seed 3 -interlace plane -quality 80 "$outside/My Photos/waves.jpg"
printf 'a list\n' >"$outside/My Photos/notes.txt"
status=0
out=$(timeout 600 "$WINE" 'C:\sspack exe test\kit\sspack.exe' 'C:\sspack exe test\My Photos' </dev/null 2>&1 | tr -d '\r') ||
  status=$?
[ "$status" = 0 ] || fail "dropped folder: exit $status: $out"
grep -q '^Pictures taken: 3 (' <<<"$out" && grep -q '^Verify: OK' <<<"$out" && grep -q 'notes.txt: warning: not a picture' <<<"$out" ||
  fail "dropped folder's summary: $out"
! grep -q 'Press any key' <<<"$out" || fail "waited for a key without a console: $out"
[ -f "$outside/My Photos Setup.exe" ] || fail "no My Photos Setup.exe: $(ls "$outside")"
"$host_sspack" pictures "$outside/My Photos" -o "$work/linux-pictures.exe" --stub "$stub" --library "$impborl" \
  --engine "$slideshow" >/dev/null 2>&1
cmp "$work/linux-pictures.exe" "$outside/My Photos Setup.exe" || fail "the picture saver differs from the Linux one"
"$host_sspack" verify "$outside/My Photos Setup.exe" >/dev/null || fail "the picture saver does not verify"
echo "sspack.exe: OK"
