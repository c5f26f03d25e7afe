#!/usr/bin/env bash
# Runs one Windows program in a Wine session of its own (display, wineserver and prefix), made from
# the build tree's pristine prefix and removed afterwards: for tests whose effect reaches the whole
# session, such as a restart request, which ends every windowed program in it.
#   wine-throwaway.sh TREE_STATE_DIR PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "${1:?usage: wine-throwaway.sh TREE_STATE_DIR PROGRAM [ARGS...]}" && pwd)
shift
[ -d "$tree/template" ] || { echo "wine-throwaway.sh: no pristine prefix in $tree/template" >&2; exit 2; }
state=$(mktemp -d "$tree/throwaway.XXXXXX")
trap '"$here/wine-session.sh" stop "$state" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT
cp "$tree/arch" "$state/arch"
rsync -a "$tree/template/" "$state/template/"
rsync -a "$tree/template/" "$state/prefix/"
"$here/wine-session.sh" start "$state"
WINE_STATE_DIR=$state "$here/../cmake/wine-exec.sh" "$@"
