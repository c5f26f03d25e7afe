#!/usr/bin/env bash
# Creates a test prefix (WINEPREFIX, DISPLAY set by the caller) or resets one to a template.
#   wine-prefix.sh create PREFIX
#   wine-prefix.sh reset PREFIX TEMPLATE
set -euo pipefail
action=${1:?usage}; prefix=${2:?prefix}
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=d"

reg() { wine reg add "$@" /f >/dev/null; }

case $action in
  create)
    wine wineboot -i >/dev/null 2>&1
    # Without a window manager Wine's dialogs are slow under Xvfb and early button presses get
    # lost; a virtual desktop for the whole prefix avoids both.
    reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
    reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768
    # A new 64-bit Wine prefix has the txtfile class but no .txt extension pointing at it; every
    # Windows version has it, and the installer opens its readme through it.
    reg 'HKCR\.txt' /ve /d txtfile
    # Wine's default MSI open command drops the parameters; use the Windows XP form.
    reg 'HKCR\Msi.Package\shell\Open\command' /ve /d '"%SystemRoot%\System32\msiexec.exe" /i "%1" %*'
    wineserver -w
    ;;
  reset)
    template=${3:?template}
    wineserver -k >/dev/null 2>&1 || true
    rsync -a --delete "$template/" "$prefix/"
    ;;
  *) echo "unknown action $action" >&2; exit 2 ;;
esac
