#!/usr/bin/env bash
# Writes the seed corpora of the package and data file fuzz targets: the demo saver (samples/)
# packed by sspack in each splash mode, with small pictures and a small stand-in program so that
# every seed stays a few kilobytes. Usage: fuzz/make-seeds.sh SSPACK
set -euo pipefail
sspack=${1:?usage: fuzz/make-seeds.sh SSPACK}
here=$(cd "$(dirname "$0")" && pwd)
samples=$here/../samples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$samples"/content/* "$samples"/*.toml "$work"/

# A stand-in program: 300 bytes, the package offset marker, its 4-byte field, 380 more bytes.
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
marker = b"ZQPKGOFS" + bytes([0xA7, 0x3C, 0x5E, 0x91, 0x0D, 0xE2, 0x68, 0xB4])
open(d + "/stub.exe", "wb").write(b"MZ" + bytes(298) + marker + bytes(4) + bytes(range(256)) + bytes(124))
open(d + "/engine.scr", "wb").write(b"MZ engine " * 40)
open(d + "/impborl.dll", "wb").write(b"MZ library " * 30)
PY
convert -size 16x12 gradient:'#0b3d6b-#7fc4e8' -strip -interlace none -quality 85 JPEG:"$work/splash.jpg"
convert -size 16x12 gradient:'#0b3d6b-#7fc4e8' -type TrueColor BMP3:"$work/splash.bmp"
convert -size 16x12 gradient:'#7fc4e8-#0b3d6b' -strip -interlace none -quality 85 JPEG:"$work/setwnd.jpg"
printf '\106\127\123\006\036\000\000\000\170\000\003\350\000\000\013\270\000\000\014\001\000\103\002\020\100\200\100\000\000\000' \
  >"$work/movie.swf"

"$sspack" data --manifest "$work/data.toml" -o "$work/saver.ssd" >/dev/null
"$sspack" data "$work/setwnd.jpg" "$work/readme.txt" --compress always --title "Tide Pool" --installer-mode 3 \
  --movie-copy movie.swf -o "$work/reused.ssd" >/dev/null
for manifest in sample sample-bitmap sample-movie; do
  data=saver.ssd
  [ $manifest = sample-movie ] && data=reused.ssd
  "$sspack" build "$work/$manifest.toml" -o "$work/$manifest.exe" --stub "$work/stub.exe" \
    --slot engine="$work/engine.scr" --slot compression_library="$work/impborl.dll" \
    --slot data_file="$work/$data" >/dev/null
done

# A signed seed for the readers of trailers and signatures: the sample around a small PE stub
# (signing needs one), signed by osslsigncode with a certificate made for this run only.
python3 "$here/../tests/fixtures/make_pe_stub.py" "$work/pe-stub.exe"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/C=GB/O=Reef Works Ltd/CN=Tide Pool Seeds" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
"$sspack" build "$work/sample.toml" -o "$work/sample-signed.exe" --stub "$work/pe-stub.exe" \
  --slot engine="$work/engine.scr" --slot compression_library="$work/impborl.dll" --slot data_file="$work/saver.ssd" \
  --sign --cert "$work/cert.pem" --key "$work/key.pem" >/dev/null

# The corpora of verify and list also keep sample-first-kind-trailer.exe, a seed sealed by the
# packer's earlier trailer kind ("ZQCRC32"), which this script no longer makes.
for target in package verify list extract; do
  mkdir -p "$here/corpus/$target"
  for manifest in sample sample-bitmap sample-movie sample-signed; do
    cp "$work/$manifest.exe" "$here/corpus/$target/$manifest.exe"
  done
done
for target in datafile verify list extract; do
  mkdir -p "$here/corpus/$target"
  cp "$work/saver.ssd" "$work/reused.ssd" "$here/corpus/$target/"
done

# Pictures for the preparation of pictures, a few hundred bytes each: a baseline and a progressive
# JPEG, one turned by its EXIF orientation, a greyscale one, a PNG with transparency, a BMP, a GIF
# animation and a WebP (which is refused by name).
pictures=$here/corpus/picture
mkdir -p "$pictures"
convert -size 24x16 gradient:'#0b3d6b-#7fc4e8' -strip -interlace none -quality 80 JPEG:"$pictures/baseline.jpg"
convert -size 24x16 gradient:'#e86b5a-#0b3d6b' -strip -interlace plane -quality 80 JPEG:"$pictures/progressive.jpg"
convert -size 24x16 gradient:black-white -colorspace Gray -strip -quality 80 JPEG:"$pictures/grey.jpg"
python3 "$here/../tests/fixtures/add_exif_orientation.py" "$pictures/baseline.jpg" 6 MM "$pictures/turned-6.jpg"
convert -size 24x16 xc:none -fill '#e86b5a' -draw 'circle 12,8 12,2' PNG32:"$pictures/transparent.png"
convert -size 24x16 gradient:'#7fc4e8-#0b3d6b' -type TrueColor BMP3:"$pictures/picture.bmp"
convert -size 8x8 -delay 10 xc:red xc:blue -loop 0 GIF:"$pictures/animation.gif"
convert -size 16x16 gradient:red-blue -quality 50 WEBP:"$pictures/picture.webp"
