#!/usr/bin/env bash
# Starts or stops the Wine session of one build tree: its Xvfb display, its prefix (created once
# and reused, with a stand-in player control when one is given; a pristine template copy is kept
# beside it for tests that need a clean system) and
# a persistent wineserver. Everything started here is stopped here, by process id or by prefix.
#   wine-session.sh start STATE_DIR [win64|win32|wow64] [PLAYER_CONTROL] | stop STATE_DIR | env STATE_DIR
# A win32 session runs 32-bit Wine (through qemu-user on this machine) in a 32-bit prefix, as on
# Windows 95 to XP; win64 runs the x86-64 builds natively; wow64 runs the shipped 32-bit programs
# in a 64-bit prefix, as on 64-bit Windows.
set -euo pipefail
action=${1:?usage: wine-session.sh start|stop|env STATE_DIR [win64|win32|wow64]}
state=$(mkdir -p "${2:?state dir}" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# Raise when wine-prefix.sh changes what a new prefix gets, so existing build trees rebuild theirs.
prefix_version=5

if [ "$action" = start ] && [ -n "${3:-}" ]; then
  echo "$3" >"$state/arch"
fi
arch=$(cat "$state/arch" 2>/dev/null || echo win64)
export WINEPREFIX=$state/prefix
eval "$(bash "$here/wine-env.sh" "$arch")"

start_xvfb() {
  local fifo=$state/displayfd
  rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$state/xvfb.log" 2>&1 &
  echo $! >"$state/xvfb.pid"
  local display
  read -r -t 20 display <"$fifo"
  rm -f "$fifo"
  [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  echo ":$display" >"$state/display"
}

case $action in
  start)
    if [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null; then
      exit 0   # already running (a nested or repeated start)
    fi
    start_xvfb
    # A 32-bit player on 64-bit Windows lives in SysWOW64 and is registered in the 32-bit view.
    if [ "$arch" = wow64 ]; then
      player_dir=$WINEPREFIX/drive_c/windows/syswow64/Macromed/Flash
      player_path='C:\windows\syswow64\Macromed\Flash\Flash.ocx' registry_view=/reg:32
    else
      player_dir=$WINEPREFIX/drive_c/windows/system32/Macromed/Flash
      player_path='C:\windows\system32\Macromed\Flash\Flash.ocx' registry_view=
    fi
    export DISPLAY=$(cat "$state/display")
    if [ "$(cat "$state/template/.prefix-version" 2>/dev/null)" != "$prefix_version-$arch" ]; then
      rm -rf "$WINEPREFIX" "$state/template"
      bash "$here/wine-prefix.sh" create "$WINEPREFIX"
      # A machine that has a player, as the installer expects: a stand-in control put where a
      # player's setup puts it and registered under the player's class id.
      if [ -n "${4:-}" ]; then
        mkdir -p "$player_dir"
        cp "$4" "$player_dir/Flash.ocx"
        "${WINE64:-$WINE}" reg add 'HKCR\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}\InprocServer32' /ve /t REG_SZ \
          /d "$player_path" $registry_view /f >/dev/null 2>&1
        "$WINESERVER" -w   # the registry reaches its files before the template is taken
      fi
      echo "$prefix_version-$arch" >"$WINEPREFIX/.prefix-version"
      rsync -a --delete "$WINEPREFIX/" "$state/template/"
    else
      # Every session starts from the pristine prefix: a suite killed part way (a timeout) must
      # not leave its changes, such as a removed player registration, to the next session.
      "$WINESERVER" -k >/dev/null 2>&1 || true
      rsync -a --delete "$state/template/" "$WINEPREFIX/"
      # The player control as built now, not as it was when the template was made.
      # The folder too: a template first made by a session started without the control has none.
      if [ -n "${4:-}" ] && [ -f "$4" ]; then
        mkdir -p "$player_dir"
        cp "$4" "$player_dir/Flash.ocx"
      fi
    fi
    "$WINESERVER" -p >/dev/null 2>&1
    "$WINE" cmd /c exit >/dev/null 2>&1 || true
    ;;
  stop)
    [ -d "$WINEPREFIX" ] && "$WINESERVER" -k >/dev/null 2>&1 || true
    if [ -f "$state/xvfb.pid" ]; then
      kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
      rm -f "$state/xvfb.pid" "$state/display"
    fi
    ;;
  env)
    echo "export WINEPREFIX=$WINEPREFIX DISPLAY=$(cat "$state/display" 2>/dev/null)"
    bash "$here/wine-env.sh" "$arch"
    ;;
  *) echo "unknown action $action" >&2; exit 2 ;;
esac
