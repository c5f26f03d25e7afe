#!/usr/bin/env bash
# Runs an end-to-end test program three times, with faults of the test prefix's drive C: in place
# that a Windows program cannot make for itself:
#   1. every case but the system directory ones, with C:\e2e-unwritable a folder nothing can be
#      written to (a read-only bind mount: the tests run as root, where permissions stop nothing);
#   2. the SystemDirectoryFull cases, with the system directory on a small filesystem (an overlay
#      whose writable layer is a 4 MB tmpfs), so that it fills up when the test says;
#   3. the ReadOnlySystemDirectory cases, with the system directory mounted read-only.
# E2E_FAULTS tells the program which faults are in place. Every mount is taken away on exit, and
# any left by an earlier run that was killed is taken away first. Without the right to mount, only
# the first run is made and the fault cases report themselves skipped.
#   system_faults.sh WINE_EXEC PROGRAM   (WINE_STATE_DIR names the session, as for every Wine test)
set -uo pipefail
wine_exec=${1:?usage: system_faults.sh WINE_EXEC PROGRAM}
program=${2:?usage: system_faults.sh WINE_EXEC PROGRAM}
prefix=${WINE_STATE_DIR:?WINE_STATE_DIR is not set}/prefix
drive_c=$prefix/drive_c
system=$drive_c/windows/system32
unwritable=$drive_c/e2e-unwritable
layers=$WINE_STATE_DIR/fault-layers

mounted_under() {
  # Mount points under the prefix or the layers, deepest first.
  awk -v a="$prefix/" -v b="$layers" 'index($2, a) == 1 || $2 == b || index($2, b "/") == 1 { print $2 }' /proc/mounts |
    sort -r
}

unmount_all() {
  local point
  for point in $(mounted_under); do
    umount "$point" 2>/dev/null || umount -l "$point"
  done
}

trap unmount_all EXIT
trap 'exit 130' INT TERM
unmount_all

can_mount=1
mkdir -p "$unwritable" "$layers"
if ! mount --bind "$unwritable" "$unwritable" 2>/dev/null || ! mount -o remount,bind,ro "$unwritable"; then
  echo "system_faults.sh: cannot mount here (not root?): the fault cases are skipped" >&2
  can_mount=
  unmount_all
fi

status=0
run() {
  echo "== ${1:-no fault} ${2:-}"
  E2E_FAULTS=$1 "$wine_exec" "$program" ${2:+"--gtest_filter=$2"} || status=1
}

if [ -z "$can_mount" ]; then
  run "" ""
  exit $status
fi

run unwritable-folder "-SystemDirectoryFull.*:ReadOnlySystemDirectory.*"

mount -t tmpfs -o size=4m tmpfs "$layers"
mkdir -p "$layers/upper" "$layers/work"
mount -t overlay overlay -o "lowerdir=$system,upperdir=$layers/upper,workdir=$layers/work" "$system"
run system-full "SystemDirectoryFull.*"
unmount_all

mount --bind "$system" "$system"
mount -o remount,bind,ro "$system"
run system-read-only "ReadOnlySystemDirectory.*"
unmount_all
exit $status
