#!/usr/bin/env bash
# Compiles each given core source as 16-bit real-mode code and fails if one
# does not compile, or needs what the DOS build does not have: a 64-bit
# arithmetic helper, a C++ runtime helper, a static constructor (the .COM
# start-up runs none), or a memory helper the compiler calls on its own.
# Usage: check-core-16bit.sh COMPILER OUTPUT_DIR SOURCE...
set -u
compiler=$1
out=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
status=0
count=0
for source in "$@"; do
  object="$out/$(basename "$(dirname "$source")")_$(basename "$source" .cpp).o"
  if ! "$compiler" -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti \
       -nostdlib -fno-pic -I"$root" -c "$source" -o "$object"; then
    echo "FAIL: $source does not compile in 16-bit mode"
    status=1
    continue
  fi
  helpers=$(nm -u "$object" | grep -E '__(u?(div|mod|mul)di3|ashldi3|lshrdi3|ashrdi3|cxa_|gxx_)' || true)
  if [ -n "$helpers" ]; then
    echo "FAIL: $source needs runtime helpers the DOS build lacks: $helpers"
    status=1
  fi
  memory=$(nm -u "$object" | grep -E ' (memcpy|memset|memmove|memcmp)$' || true)
  if [ -n "$memory" ]; then
    echo "FAIL: $source needs memory helpers the DOS build lacks: $memory"
    status=1
  fi
  if readelf -SW "$object" | grep -qE '\.(init_array|ctors)'; then
    echo "FAIL: $source has a static constructor, which the DOS start-up never runs"
    status=1
  fi
  count=$((count + 1))
done
echo "$count core sources checked in 16-bit mode"
exit $status
