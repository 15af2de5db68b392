#!/usr/bin/env bash
# Runs one fuzz target built by the fuzz sub-build (tests/fuzz/CMakeLists.txt)
# for a bounded number of inputs. The committed corpus is read, never
# written: new inputs and crash artifacts go to a scratch directory.
set -eu
name=$1
binaries=${2:-build/fuzz}
runs=${3:-20000}
root=$(cd "$(dirname "$0")/.." && pwd)
binary="$binaries/$name"
if [ ! -x "$binary" ]; then
  echo "$binary is not built: run make (the fuzzers target builds it)"
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts="$scratch/"
corpus="$root/tests/fuzz/corpus/$name"
mkdir -p "$scratch/new"
args=("$scratch/new")
[ -d "$corpus" ] && args+=("$corpus")
"$binary" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts" "${args[@]}"
