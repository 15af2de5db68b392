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
for bench in "$build"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
