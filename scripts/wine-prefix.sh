#!/usr/bin/env bash
# Creates a test prefix. The caller sets its architecture through the exports of wine-env.sh
# (WINE, WINESERVER, WINEARCH) and DISPLAY.
#   wine-prefix.sh create PREFIX
set -euo pipefail
action=${1:?usage}; prefix=${2:?prefix}
export WINEPREFIX=$prefix
: "${WINE:?run through wine-session.sh or set the exports of wine-env.sh}"

# A 64-bit prefix is booted and set up by the 64-bit loader: through the 32-bit one it would boot
# under emulation for minutes.
wine=${WINE64:-$WINE}
reg() { "$wine" reg add "$@" /f >/dev/null; }
# File classes a 32-bit program must find too: in a 64-bit prefix it reads the 32-bit view.
class_reg() {
  reg "$@"
  if [ "$WINEARCH" = win64 ]; then reg "$@" /reg:32; fi
}

case $action in
  create)
    "$wine" wineboot -i >/dev/null 2>&1
    # Debian's Wine does not find its own fonts in a 32-bit prefix; without Marlett the caption
    # buttons are drawn as the letters "0 1 r".
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    # Without a window manager Wine's dialogs are slow under Xvfb and early button presses get
    # lost; a virtual desktop for the whole prefix avoids both.
    reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
    reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768
    # A new Wine prefix has the txtfile class but no .txt extension pointing at it; every
    # Windows version has it, and the installer opens its readme through it.
    class_reg 'HKCR\.txt' /ve /d txtfile
    # Wine's default MSI open command drops the parameters; use the Windows XP form.
    class_reg 'HKCR\Msi.Package\shell\Open\command' /ve /d '"%SystemRoot%\System32\msiexec.exe" /i "%1" %*'
    "$WINESERVER" -w
    ;;
  *) echo "unknown action $action" >&2; exit 2 ;;
esac
