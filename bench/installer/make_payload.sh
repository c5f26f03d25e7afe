#!/usr/bin/env bash
# Builds the installer benchmark's payload from files on this machine, the same bytes on every
# run: a saver shaped like a real one, about 1.3 MB in 8 files (engine, two support libraries,
# readme, and a data file of two pictures, a movie and a settings text), and the manifests that
# pack it with sspack, with and without the payload.
# Usage: bench/installer/make_payload.sh OUT_DIR
set -euo pipefail
out=${1:?usage: make_payload.sh OUT_DIR}
content=$out/content
rm -rf "$content"
mkdir -p "$content"

# The given files concatenated (missing ones skipped) and cut to SIZE bytes.
take() {
  local name=$1 size=$2; shift 2
  { for f in "$@"; do [ -r "$f" ] && cat "$f"; done; } 2>/dev/null | head -c "$size" >"$content/$name" || true
  [ "$(stat -c %s "$content/$name")" -eq "$size" ] || { echo "make_payload: too few bytes for $name" >&2; exit 1; }
}

windows_binaries=$(ls /usr/lib/gcc/*-w64-mingw32/*/libstdc++-6.dll /usr/lib/gcc/*-w64-mingw32/*/libgcc_s*.dll 2>/dev/null | sort)
take engine.scr 393216 $windows_binaries
take support1.dll 196608 $(echo "$windows_binaries" | tac)
take support2.dll 98304 $(echo "$windows_binaries" | tail -n 1) $windows_binaries
take readme.txt 12288 /usr/share/common-licenses/GPL-3
take settings.txt 16384 /usr/share/common-licenses/Apache-2.0 /usr/share/common-licenses/GPL-2
# The movie: a compressed movie's header on one deflate stream, as a real compressed movie's body
# is (small gzip files laid end to end would still shrink by a fifth, which a real movie does not).
ls /usr/share/doc/*/changelog.Debian.gz | sort | xargs zcat 2>/dev/null | gzip -9 -n | head -c 327676 \
  >"$content/movie.body" || true
[ "$(stat -c %s "$content/movie.body")" -eq 327676 ] || { echo "make_payload: too few bytes for the movie" >&2; exit 1; }
{ printf 'CWS\006'; cat "$content/movie.body"; } >"$content/movie.swf"
rm "$content/movie.body"
# Two pictures, as the engine shows them: fixed seeds, baseline JPEG.
convert -seed 11 -size 960x720 plasma:fractal -blur 0x1 -strip -interlace none -quality 90 JPEG:"$content/scene1.jpg"
convert -seed 23 -size 800x600 plasma:fractal -blur 0x1 -strip -interlace none -quality 90 JPEG:"$content/scene2.jpg"

printf '[Settings]\r\nSpeed=3\r\nMovie=movie.swf\r\n' >"$content/saver.ini"

cat >"$content/data.toml" <<'TOML'
title = "Bench Saver"
movie_name = "movie.swf"
web_address = "http://example.org/bench/"
caption = "More screen savers"
installer_mode = 4

[[member]]
file = "movie.swf"
compress = false

[[member]]
file = "scene1.jpg"
compress = false

[[member]]
file = "scene2.jpg"
compress = false

[[member]]
file = "settings.txt"
TOML

cat >"$content/saver.toml" <<'TOML'
mode = "quiet"
title = "Bench Saver"
flash_version_index = 0
offer_display_properties = false

[slot.readme]
file = "readme.txt"

[slot.support7]
file = "saver.ini"

[slot.data_file]
file = "saver.ssd"

[slot.support9]
file = "support1.dll"

[slot.support10]
file = "support2.dll"
TOML

# The empty payload: the files the installer cannot do without, of one byte or empty, to measure what starting an installer costs.
printf 'E' >"$content/empty.scr"
cat >"$content/empty.toml" <<'TOML'
mode = "quiet"
title = "Bench Empty"
flash_version_index = 0
offer_display_properties = false

[slot.support7]
file = "saver.ini"

[slot.data_file]
file = "empty.ssd"

[slot.support9]
file = "empty.scr"
name = "empty1.dll"

[slot.support10]
file = "empty.scr"
name = "empty2.dll"
TOML
cat >"$content/empty-data.toml" <<'TOML'
title = "Bench Empty"
movie_name = "movie.swf"
web_address = "http://example.org/bench/"
caption = "More screen savers"
installer_mode = 4
TOML
ls -l "$content" | awk 'NR > 1 { total += $5 } END { print "payload files:", total, "bytes" }'
