#!/usr/bin/env bash
# Runs each DCL fuzz target for a set time (FUZZ_SECONDS, default 120) over a working corpus in the
# build tree seeded from fuzz/corpus. Usage: fuzz/run.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-120}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for name in explode roundtrip; do
  corpus="$build/fuzz/corpus-$name"
  mkdir -p "$corpus"
  echo "== $name: $seconds s, corpus $corpus"
  if ! "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -artifact_prefix="$build/fuzz/crash-$name-" "$corpus" "$here/corpus/$name"; then
    echo "!! $name found a failure; see $build/fuzz/crash-$name-*" >&2
    status=1
  fi
done
exit $status
