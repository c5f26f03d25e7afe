#!/usr/bin/env bash
# The size report of `make bench`: the shipped stub and library, each by section, and the demo
# saver's installer with what of it is fixed overhead (stub + library) and what is the saver.
# Usage: bench/sizes.sh HOST_BUILD WIN32_BUILD
set -euo pipefail
host=$(cd "${1:?usage: bench/sizes.sh HOST_BUILD WIN32_BUILD}" && pwd)
win32=$(cd "${2:?usage: bench/sizes.sh HOST_BUILD WIN32_BUILD}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
stub=$win32/src/installer/installer.exe
library=$win32/src/dcl/dll/impborl.dll
engine=$win32/testing/stand-ins/engine/saver_engine.scr
out=$win32/bench/sizes
mkdir -p "$out"

size() { stat -c %s "$1"; }

# Each section's size in memory (.bss takes none of the file).
sections() {
  echo "  $(basename "$1"): $(size "$1") bytes"
  i686-w64-mingw32-objdump -h "$1" | while read -r index name bytes _; do
    [[ $index =~ ^[0-9]+$ ]] || continue
    printf '    %-10s %8d\n' "$name" "$((16#$bytes))"
  done
}

echo "Shipped files (their limits: tests/shipped/CMakeLists.txt, checked by shipped_sizes)"
sections "$stub"
sections "$library"

bash "$root/samples/build-sample.sh" "$host/src/sspack/sspack" "$stub" "$engine" "$library" \
  "$out/Tide Pool Setup.exe" >/dev/null
total=$(size "$out/Tide Pool Setup.exe")
fixed=$(( $(size "$stub") + $(size "$library") ))
echo
echo "Demo installer: $total bytes; stub + library $fixed ($(( 100 * fixed / total ))%), the saver $(( total - fixed ))"
