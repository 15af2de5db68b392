#!/usr/bin/env bash
# The long fuzz run, not part of make test: every fuzz target at once, each
# on several workers that share one working corpus, until the target has
# tried INPUTS inputs (default 10 million) or TIME seconds have passed
# (default 3600). The working corpus is kept in WORK/corpus/<target>/
# (seeded from tests/fuzz/corpus/), minimised at the end into
# WORK/minimised/<target>/; crashes and hangs go to WORK/findings/<target>/.
# Prints the inputs tried and the findings of each target.
#   tools/fuzz-long.sh [BUILD [INPUTS [TIME]]]
#   WORKERS_<target>=N sets a target's workers (default 2; uart_receive_fuzz 6)
#   TARGETS="a_fuzz b_fuzz" runs only those targets
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
inputs=${2:-10000000}
seconds=${3:-3600}
work=${WORK:-$build/fuzz-long}
cmake --build "$build" --target fuzzers >/dev/null
mkdir -p "$work"

targets=${TARGETS:-$(cd "$root/tests/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//')}
start=$(date +%s)
for target in $targets; do
  variable=WORKERS_$target
  default=2
  [ "$target" = uart_receive_fuzz ] && default=6
  workers=${!variable:-$default}
  mkdir -p "$work/corpus/$target" "$work/findings/$target" "$work/logs/$target"
  [ -d "$root/tests/fuzz/corpus/$target" ] && cp -n "$root/tests/fuzz/corpus/$target"/* "$work/corpus/$target/" 2>/dev/null || true
  per_worker=$(((inputs + workers - 1) / workers))
  for ((worker = 1; worker <= workers; ++worker)); do
    "$build/fuzz/$target" -runs="$per_worker" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -reload=60 -print_final_stats=1 -artifact_prefix="$work/findings/$target/" \
      "$work/corpus/$target" >"$work/logs/$target/worker$worker.log" 2>&1 &
  done
done
wait || true
elapsed=$(($(date +%s) - start))

echo "Long fuzz run: $elapsed s, up to $inputs inputs or $seconds s per target"
printf '%-22s %12s %8s %8s %s\n' target inputs workers corpus findings
for target in $targets; do
  mkdir -p "$work/minimised/$target.new"
  "$build/fuzz/$target" -merge=1 -max_len=4096 -timeout=10 "$work/minimised/$target.new" "$work/corpus/$target" \
    >"$work/logs/$target/merge.log" 2>&1 || true
  rm -rf "$work/minimised/$target" && mv "$work/minimised/$target.new" "$work/minimised/$target"
  tried=0
  for log in "$work/logs/$target"/worker*.log; do
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
    # A worker stopped by a finding says how far it got in its last status line.
    [ -z "$runs" ] && runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -1)
    tried=$((tried + ${runs:-0}))
  done
  workers=$(ls "$work/logs/$target"/worker*.log | wc -l)
  found=$(find "$work/findings/$target" -type f | wc -l)
  printf '%-22s %12s %8s %8s %s\n' "$target" "$tried" "$workers" "$(ls "$work/minimised/$target" | wc -l)" "$found"
  find "$work/findings/$target" -type f | sed "s|^|    replay: $build/fuzz/$target |"
done
echo "Minimised corpora: $work/minimised/ (copy into tests/fuzz/corpus/ to keep them in the tree)"
