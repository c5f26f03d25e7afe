#!/usr/bin/env bash
# Builds the demo sample with stand-in binaries (a stub carrying the offset marker, an engine and a
# library of plain bytes) and checks what the installer will find: the settings, the slots, the
# generated movie and pictures, the data file's members, and byte-identical rebuilds.
set -euo pipefail
sspack=$1
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ printf 'MZ'; head -c 500 /dev/zero; printf 'ZQPKGOFS\247\074\136\221\015\342\150\264\000\000\000\000'; head -c 300 /dev/zero; } >"$work/stub.exe"
head -c 20000 /dev/zero | tr '\0' 'e' >"$work/engine.scr"
head -c 3000 /dev/zero | tr '\0' 'l' >"$work/impborl.dll"

fail() { echo "FAIL: $*" >&2; exit 1; }

for splash in jpeg bitmap movie; do
  out=$work/$splash/tidepool.exe
  "$root/samples/build-sample.sh" "$sspack" "$work/stub.exe" "$work/engine.scr" "$work/impborl.dll" "$out" "$splash" \
    >/dev/null 2>"$work/$splash.log"
  # The pictures are made at the size of the area that shows them; only the movie sample, which
  # carries no player here, is warned about.
  if [ "$splash" = movie ]; then
    grep -q 'warning: the saver needs Flash Player 7 but carries none' "$work/$splash.log" || fail "movie: no player warning"
    [ "$(grep -c warning "$work/$splash.log")" = 1 ] || fail "movie: warnings: $(cat "$work/$splash.log")"
  else
    ! grep -q warning "$work/$splash.log" || fail "$splash: warnings: $(cat "$work/$splash.log")"
  fi
  listing=$("$sspack" list "$out")
  grep -q 'title: "Tide Pool"' <<<"$listing" || fail "$splash: title"
  # The jpeg sample carries its licence without showing it (the plain window of the demo).
  licence=1; [ "$splash" = jpeg ] && licence=0
  grep -q "licence: $licence  readme: 1" <<<"$listing" || fail "$splash: flags"
  grep -q 'SystemDir\\Tide Pool.scr' <<<"$listing" || fail "$splash: engine destination"
  "$sspack" extract "$out" -d "$work/$splash/x" >/dev/null
  cmp -s "$work/$splash/x/Tide Pool.scr" "$work/engine.scr" || fail "$splash: engine bytes"
  cmp -s "$work/$splash/x/impborl.dat" "$work/impborl.dll" || fail "$splash: library bytes"
  "$sspack" extract "$work/$splash/x/saver.ssd" -d "$work/$splash/members" >/dev/null
  if [ "$splash" = movie ]; then
    [ -f "$work/$splash/members/setwnd.scf" ] || fail "$splash: member setwnd.scf"
    [ "$(head -c 4 "$work/$splash/members/movie.swf" | od -An -c | tr -d ' ')" = 'FWS006' ] || fail "$splash: movie header"
    [ "$(stat -c %s "$work/$splash/members/movie.swf")" = 30 ] || fail "$splash: movie length"
  else
    # The picture samples' engine shows the pictures of the data directory.
    [ "$(ls "$work/$splash/members" | sort | tr '\n' ' ')" = 'dusk.jpg reef.jpg saver.dat shore.jpg ' ] ||
      fail "$splash: members $(ls "$work/$splash/members")"
    [ "$(identify -format %wx%h "$work/$splash/members/reef.jpg")" = 600x800 ] || fail "$splash: reef.jpg"
  fi
done
[ "$(identify -format %wx%h "$work/jpeg/x/installer.jpg")" = 350x150 ] || fail "jpeg splash is not 350x150"
[ "$(identify -format %wx%h "$work/bitmap/x/installer.bmp")" = 350x150 ] || fail "bitmap splash is not 350x150"
grep -q 'installer.jpg' <<<"$("$sspack" list "$work/jpeg/tidepool.exe")" || fail "jpeg splash slot"
[ "$(head -c 2 "$work/bitmap/x/installer.bmp")" = BM ] || fail "bitmap splash is not a BMP"
[ "$(head -c 3 "$work/movie/x/installer.swf")" = FWS ] || fail "movie splash is not the movie"
[ "$(od -An -tu1 -j14 -N1 "$work/bitmap/x/installer.bmp" | tr -d ' ')" = 40 ] || fail "bitmap is not a BMP3 (40-byte info header)"

# Pictures of other sizes, as ImageMagick writes them (a progressive JPEG among them), are named
# with their size.
content=$work/jpeg/tidepool-content
convert -size 400x300 xc:navy -interlace plane "$work/big.jpg"
convert -size 200x100 xc:navy -type TrueColor BMP3:"$work/small.bmp"
sed 's/^mode = "jpeg"/mode = "bitmap"/' "$content/sample.toml" >"$content/bitmap.toml"
for case in "sample.toml big.jpg 400x300" "bitmap.toml small.bmp 200x100"; do
  read -r manifest picture size <<<"$case"
  log=$("$sspack" build "$content/$manifest" -o "$work/sized.exe" --stub "$work/stub.exe" --slot engine="$work/engine.scr" \
    --slot compression_library="$work/impborl.dll" --slot splash="$work/$picture" 2>&1 >/dev/null)
  grep -q "warning: the splash picture is $size; the installer stretches it to its 350x150 picture area" <<<"$log" ||
    fail "$picture: $log"
done

"$root/samples/build-sample.sh" "$sspack" "$work/stub.exe" "$work/engine.scr" "$work/impborl.dll" "$work/again/tidepool.exe" >/dev/null
cmp -s "$work/jpeg/tidepool.exe" "$work/again/tidepool.exe" || fail "rebuild differs"
echo "sample builds: OK"
