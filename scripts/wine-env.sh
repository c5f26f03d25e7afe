#!/usr/bin/env bash
# Prints the exports that run Wine for one architecture: WINE and WINESERVER by full path, since
# /usr/bin/wine runs the 32-bit loader for everything once wine32 is installed (a 64-bit prefix
# then boots through emulation for minutes and `wine reg` sees the 32-bit registry view).
#   eval "$(wine-env.sh win64|win32)"
set -euo pipefail
case ${1:?usage: wine-env.sh win64|win32} in
  win64) loader=/usr/lib/wine/wine64 ;;
  win32) loader=/usr/lib/wine/wine ;;
  *) echo "wine-env.sh: unknown architecture $1" >&2; exit 2 ;;
esac
# One native wineserver serves 32-bit and 64-bit clients alike.
echo "export WINEARCH=$1 WINE=$loader WINELOADER=$loader WINESERVER=/usr/lib/wine/wineserver64" \
  "WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=d'"
