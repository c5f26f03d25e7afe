#!/usr/bin/env bash
# Installs every system package that building, the demo, the tests, fuzzing and benchmarks need.
# Idempotent; run as root (or through sudo). Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build make git python3 rsync
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 xvfb xauth x11-apps imagemagick
  googletest libgtest-dev libbenchmark-dev libcli11-dev libtomlplusplus-dev
  clang libclang-rt-14-dev llvm valgrind
  libstorm-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
