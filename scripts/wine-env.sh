#!/usr/bin/env bash
# Prints the exports that run Wine for one kind of system: WINE and WINESERVER by full path, since
# /usr/bin/wine runs the 32-bit loader for everything once wine32 is installed (a 64-bit prefix
# then boots through emulation for minutes and `wine reg` sees the 32-bit registry view).
#   eval "$(wine-env.sh win64|win32|wow64)"
# win64: 64-bit Windows running the x86-64 builds natively. win32: 32-bit Windows (through
# qemu-user on this machine). wow64: 64-bit Windows running the shipped 32-bit programs through
# WoW64, as most users' systems do; WINE64 boots that prefix and does its 64-bit work.
set -euo pipefail
case ${1:?usage: wine-env.sh win64|win32|wow64} in
  win64) prefix_arch=win64 loader=/usr/lib/wine/wine64 loader64=/usr/lib/wine/wine64 ;;
  win32) prefix_arch=win32 loader=/usr/lib/wine/wine loader64= ;;
  wow64) prefix_arch=win64 loader=/usr/lib/wine/wine loader64=/usr/lib/wine/wine64 ;;
  *) echo "wine-env.sh: unknown architecture $1" >&2; exit 2 ;;
esac
# One native wineserver serves 32-bit and 64-bit clients alike.
echo "export WINEARCH=$prefix_arch WINE=$loader WINELOADER=$loader WINE64=$loader64" \
  "WINESERVER=/usr/lib/wine/wineserver64 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'"
