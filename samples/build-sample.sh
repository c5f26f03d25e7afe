#!/usr/bin/env bash
# Builds the demo saver's installer. Generates the splash pictures and the movie into a content
# folder beside OUTPUT, packs the data file, then the installer, and verifies the result.
#
# Usage: build-sample.sh SSPACK STUB ENGINE IMPBORL OUTPUT [jpeg|bitmap|movie] [PLAYER_SETUP]
#   SSPACK   the host sspack program
#   STUB     the installer program (installer.exe) the package is appended to
#   ENGINE   the screen saver engine (.scr), written to the system directory as "Tide Pool.scr":
#            slideshow.scr for the picture samples, which show the pictures of their data file
#   IMPBORL  the compression library (impborl.dll), carried as slot 1
#   OUTPUT   the installer to write
#   the sixth argument picks the splash: a JPEG picture (default), a bitmap or the movie
#   PLAYER_SETUP  a player setup program (flashax7.exe) to carry, for machines without a player
set -euo pipefail

if [ $# -lt 5 ] || [ $# -gt 7 ] || [ "${1:-}" = "--help" ]; then
  sed -n '5,13s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
sspack=$1 stub=$2 engine=$3 impborl=$4 output=$5 splash=${6:-jpeg} player_setup=${7:-}
data=data.toml
case $splash in
  jpeg) manifest=sample.toml ;;
  bitmap) manifest=sample-bitmap.toml ;;
  movie) manifest=sample-movie.toml data=data-movie.toml ;;
  *) echo "build-sample.sh: unknown splash '$splash' (jpeg, bitmap or movie)" >&2; exit 2 ;;
esac
for file in "$sspack" "$stub" "$engine" "$impborl" ${player_setup:+"$player_setup"}; do
  [ -f "$file" ] || { echo "build-sample.sh: $file: no such file" >&2; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
content=${output%.exe}-content
rm -rf "$content"
mkdir -p "$content"
cp "$here"/content/* "$here"/*.toml "$content"/

# Splash picture 350x150, the size of the installer's picture area, so that it is not stretched: a
# sea gradient with a sun, no text (no fonts needed). Old formats on purpose: BMP3 and a baseline
# JPEG, which every Windows version the installer meets can load.
picture=(-size 350x150 gradient:'#0b3d6b-#7fc4e8' -fill '#ffd86b' -draw 'circle 262,42 262,22'
         -fill '#e8d9a8' -draw 'rectangle 0,125 350,150')
convert "${picture[@]}" -type TrueColor BMP3:"$content/splash.bmp"
convert "${picture[@]}" -strip -interlace none -quality 85 JPEG:"$content/splash.jpg"
# The pictures the saver shows: a shore, a reef in portrait and a wide dusk, so that fitting them
# to a screen keeps their proportions visibly.
convert -size 800x600 gradient:'#7fc4e8-#0b3d6b' -fill '#e8d9a8' -draw 'polygon 0,420 800,360 800,600 0,600' \
  -fill '#ffd86b' -draw 'circle 620,140 620,90' -strip -interlace none -quality 85 JPEG:"$content/shore.jpg"
convert -size 600x800 gradient:'#1f8fa8-#06243f' -fill '#e86b5a' -draw 'circle 180,640 180,560' \
  -fill '#f0a050' -draw 'circle 420,700 420,650' -strip -interlace none -quality 85 JPEG:"$content/reef.jpg"
convert -size 1024x576 gradient:'#f0905a-#2a1a4a' -fill '#ffe0a0' -draw 'circle 512,430 512,380' \
  -fill '#0b2a4a' -draw 'rectangle 0,440 1024,576' -strip -interlace none -quality 85 JPEG:"$content/dusk.jpg"
# The movie sample's settings window picture, a member of its data file.
convert -size 160x120 gradient:'#7fc4e8-#0b3d6b' -strip -interlace none -quality 85 JPEG:"$content/setwnd.jpg"

# A minimal movie, byte by byte: "FWS", version 6, file length 30; frame rectangle of 15-bit
# fields 0..7000 x 0..3000 twips (350x150 pixels, the splash area); 12 frames a second; 1 frame; SetBackgroundColor
# (tag 9, 3 bytes: 10 40 80); ShowFrame (tag 1); End (tag 0).
printf '\106\127\123\006\036\000\000\000\170\000\003\153\000\000\005\334\000\000\014\001\000\103\002\020\100\200\100\000\000\000' \
  >"$content/movie.swf"

"$sspack" data --manifest "$content/$data" -o "$content/saver.ssd"
"$sspack" build "$content/$manifest" -o "$output" --stub "$stub" \
  --slot engine="$engine" --slot compression_library="$impborl" \
  ${player_setup:+--slot flash_installer="$player_setup"}
"$sspack" verify "$output"
