#!/usr/bin/env bash
# Builds every benchmark under bench/ in a Release build of its own (and the
# programs they run) and runs them one after another; each prints its
# figures and the ratios it is judged by.
# Usage: tools/run-benchmarks.sh [BUILD-DIRECTORY]  (build-release by default)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target benchmarks
# One benchmark that fails does not keep the others from their figures.
status=0
for bench in "$build"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" || { echo "== $(basename "$bench") FAILED"; status=1; }
done
exit $status
