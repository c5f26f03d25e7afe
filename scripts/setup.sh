#!/usr/bin/env bash
# Installs every system package that building, the demo, the tests, fuzzing and benchmarks need,
# and lets 32-bit Windows programs run: this machine's kernel runs no 32-bit code, so 32-bit Wine
# runs under qemu-user emulation, registered for i386 ELF files through binfmt_misc.
# Idempotent; run as root (or through sudo). Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build make git python3 rsync
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 wine32:i386 fonts-wine xvfb xauth x11-apps imagemagick
  googletest libgtest-dev libbenchmark-dev libcli11-dev libtomlplusplus-dev
  clang libclang-rt-14-dev llvm valgrind
  libstorm-dev
  libstb-dev  # sspack prepares pictures (decode, scale, JPEG) with the stb headers
  wixl  # builds the stand-in player package (.msi) for the tests
  libz-mingw-w64-dev  # the stand-in player reads compressed movies
  nsis  # benchmark peer only: make bench builds the same install with makensis
  osslsigncode openssl  # signed installers: Authenticode signing and the tests' certificates
)
# bookworm's qemu 7.2 ignores MAP_FIXED_NOREPLACE and Wine's address-space reservation then
# loops for about 70 s per process; the backports build (10.x) starts Wine in about a second.
qemu=/usr/bin/qemu-i386
backports=/etc/apt/sources.list.d/bookworm-backports.sources
binfmt=/proc/sys/fs/binfmt_misc
# i386 executables and shared objects (ET_EXEC or ET_DYN, EM_386)
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
qemu_recent() { "$qemu" --version 2>/dev/null | awk 'NR == 1 { split($3, v, "."); exit !(v[1] >= 8) }'; }
binfmt_ready() {
  [ -f "$binfmt/qemu-i386" ] && grep -qx enabled "$binfmt/qemu-i386" &&
    grep -qx "interpreter $qemu" "$binfmt/qemu-i386" && grep -q '^flags: .*F' "$binfmt/qemu-i386"
}

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -eq 0 ] && qemu_recent && binfmt_ready; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive

update=
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  update=1
fi
if ! qemu_recent && [ ! -f "$backports" ]; then
  # The backports suite from the mirror this machine already uses; backports are never
  # preferred by apt, so only what is asked for explicitly comes from there.
  mirror=$(awk '/^URIs:/ { u = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") { print u; exit } }
                /^$/ { u = "" }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(sed -E 's/\[[^]]*\]//' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                               awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' || true)
  [ -n "$mirror" ] || { echo "setup.sh: no Debian bookworm mirror in the apt sources" >&2; exit 1; }
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" >"$backports"
  update=1
fi
if [ -n "$update" ] || [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! qemu_recent; then
  apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user
  qemu_recent || { echo "setup.sh: $qemu is not qemu 8 or later" >&2; exit 1; }
fi

if ! binfmt_ready; then
  [ -f "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  [ -f "$binfmt/qemu-i386" ] && echo -1 >"$binfmt/qemu-i386"
  # F: the kernel opens qemu now, so it is found from any mount namespace Wine starts in.
  printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register"
fi
