#!/usr/bin/env bash
# Runs each fuzz target in turn (one job: the machine is shared) over a working corpus in the build
# tree seeded from fuzz/corpus, for FUZZ_SECONDS (default 120) or until FUZZ_RUNS executions, and
# reports how long each took. FUZZ_TARGETS picks targets (default: all).
# Usage: fuzz/run.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-120}
runs=${FUZZ_RUNS:--1}
targets=${FUZZ_TARGETS:-explode roundtrip package datafile verify list extract pe_version exif_orientation picture}
here=$(cd "$(dirname "$0")" && pwd)
# extract writes and removes a scratch folder on every run: in memory it runs about three times
# as fast as on disk.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
status=0
for name in $targets; do
  corpus="$build/fuzz/corpus-$name"
  mkdir -p "$corpus"
  echo "== $name: up to $seconds s or $runs runs, corpus $corpus"
  start=$(date +%s)
  if ! "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz/crash-$name-" "$corpus" "$here/corpus/$name" 2>"$build/fuzz/run-$name.log"; then
    echo "!! $name found a failure; see $build/fuzz/crash-$name-* and $build/fuzz/run-$name.log" >&2
    status=1
  fi
  echo "$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/run-$name.log" | grep -o '[0-9]*$') executions in $(( $(date +%s) - start )) s"
done
exit $status
