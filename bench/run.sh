#!/usr/bin/env bash
# `make bench`: builds the corpus, counts instructions per byte of our implode/explode and
# StormLib's under callgrind for every file and setting, then measures throughput.
# Usage: bench/run.sh BUILD_DIR   (BENCH_THROUGHPUT=0 skips the throughput part)
set -euo pipefail
build=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
corpus="$build/bench/corpus"
results="$build/bench/results"
measure="$build/bench/dcl_measure"
mkdir -p "$results"
rm -f "$results"/*.out

bash "$here/make_corpus.sh" "$corpus" >/dev/null

# One line per measurement: OPERATION FILE TYPE DICT
jobs=()
for file in "$corpus"/*; do
  for type in 0 1; do
    for dict in 1024 2048 4096; do
      for op in storm-explode ours-explode ours-explode-stream storm-implode ours-implode ours-implode-best; do
        jobs+=("$op $file $type $dict")
      done
    done
  done
done

run_one() {
  local op=$1 file=$2 type=$3 dict=$4
  local tag; tag="$op.$(basename "$file").$type.$dict"
  local sizes ir=0
  if [ "$op" = ours-implode-best ]; then
    # Only its size is a goal; it runs natively.
    sizes=$("$MEASURE" "$op" "$file" "$type" "$dict")
  else
    sizes=$(valgrind --tool=callgrind --toggle-collect=measured_region --callgrind-out-file="$RESULTS/$tag.cg" \
      "$MEASURE" "$op" "$file" "$type" "$dict" 2>/dev/null)
    ir=$(awk '/^(summary|totals):/ {print $2; exit}' "$RESULTS/$tag.cg")
    rm -f "$RESULTS/$tag.cg"
  fi
  echo "$op $(basename "$file") $type $dict $ir $sizes" > "$RESULTS/$tag.out"
}
export -f run_one
export RESULTS="$results" MEASURE="$measure"
echo "Counting instructions (${#jobs[@]} runs under callgrind)..."
printf '%s\n' "${jobs[@]}" | xargs -P "$(nproc)" -L 1 bash -c 'run_one "$@"' _
cat "$results"/*.out > "$results/all.txt"
python3 "$here/report.py" "$results/all.txt"

if [ "${BENCH_THROUGHPUT:-1}" != 0 ]; then
  echo
  echo "Throughput, dictionary 4096 (bytes/s counted on the uncompressed size):"
  "$build/bench/dcl_throughput" "$corpus" --benchmark_min_time=0.2
fi
