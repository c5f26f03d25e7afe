#!/usr/bin/env bash
# Builds the benchmark corpus from files on this machine: text, source code, an x86 binary,
# already-compressed data and a repetitive log, each cut to SIZE bytes (default 256 KiB).
# Usage: bench/make_corpus.sh OUT_DIR
set -euo pipefail
out=${1:?usage: bench/make_corpus.sh OUT_DIR}
size=${CORPUS_SIZE:-262144}
mkdir -p "$out"

# Concatenates the given files (skipping missing ones) and cuts the result to $size bytes.
take() {
  local name=$1; shift
  { for f in "$@"; do [ -r "$f" ] && cat "$f"; done; } 2>/dev/null | head -c "$size" > "$out/$name" || true
  if [ "$(stat -c %s "$out/$name")" -lt "$size" ]; then
    echo "make_corpus: only $(stat -c %s "$out/$name") bytes for $name" >&2
  fi
}

take text.txt /usr/share/common-licenses/GPL-3 /usr/share/common-licenses/GPL-2 /usr/share/common-licenses/GFDL-1.3 \
  /usr/share/common-licenses/Apache-2.0 /usr/share/common-licenses/Artistic $(ls /usr/share/doc/*/copyright | sort | head -300)
take source.h $(ls /usr/include/c++/*/bits/*.h | sort | head -40)
# A 32-bit x86 Windows binary, as the installer packages carry.
take x86.dll $(ls /usr/lib/gcc/i686-w64-mingw32/*/libstdc++-6.dll /usr/lib/gcc/i686-w64-mingw32/*/*/libgnat-*.dll 2>/dev/null)
take compressed.gz $(ls /usr/share/doc/*/changelog.Debian.gz | sort | head -400)
take log.txt /var/log/dpkg.log /var/log/alternatives.log
ls -l "$out"
