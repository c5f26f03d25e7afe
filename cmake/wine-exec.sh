#!/usr/bin/env bash
# ctest's emulator for Windows programs: runs one under Wine in the build tree's session
# (WINE_STATE_DIR, started by the wine_session fixture). Run by hand without a session, it starts
# a private one for the build tree that holds the program and stops it afterwards.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:?usage: wine-exec.sh PROGRAM [ARGS...]}
shift

own_session=
state=${WINE_STATE_DIR:-}
if [ -z "$state" ]; then
  dir=$(cd "$(dirname "$program")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] || { echo "wine-exec.sh: $program is not in a build tree; set WINE_STATE_DIR" >&2; exit 2; }
  state=$dir/wine
fi
if [ ! -f "$state/display" ]; then
  "$here/scripts/wine-session.sh" start "$state" || exit 1
  own_session=1
fi
eval "$("$here/scripts/wine-session.sh" env "$state")"
export WINE_STATE_DIR=$state
"$WINE" "$program" "$@"
rc=$?
[ -n "$own_session" ] && "$here/scripts/wine-session.sh" stop "$state"
exit $rc
