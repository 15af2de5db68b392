#!/usr/bin/env bash
# Builds one fuzz target of tests/fuzz/ with clang and libFuzzer under the
# sanitizers, then runs it for a bounded number of inputs. The committed
# corpus is read, never written: new inputs go to a scratch directory.
set -eu
name=$1
out=${2:-/tmp/vellamore-fuzz}
runs=${3:-20000}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
sources=$(ls "$root"/base/*.cpp "$root"/runtime/*.cpp "$root"/door/*.cpp "$root"/setup/*.cpp \
             "$root"/serial/*.cpp "$root"/screen/*.cpp "$root"/platform/host/*.cpp "$root"/platform/host/*/*.cpp \
             2>/dev/null | grep -v '/platform/host/main.cpp$')
binary="$out/$name"
newest=$(ls -t "$root/tests/fuzz/$name.cpp" $sources "$root"/platform/*.h "$root"/platform/host/*.h "$root"/platform/host/*/*.h \
           "$root"/base/*.h "$root"/runtime/*.h "$root"/door/*.h "$root"/setup/*.h "$root"/serial/*.h "$root"/screen/*.h 2>/dev/null | head -1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$root/tests/fuzz/$name.cpp" $sources -lutil -lpthread -o "$binary"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
corpus="$root/tests/fuzz/corpus/$name"
mkdir -p "$scratch/new"
args=("$scratch/new")
[ -d "$corpus" ] && args+=("$corpus")
"$binary" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$scratch/" "${args[@]}"
