#!/usr/bin/env bash
# Compiles every core source as 16-bit real-mode code and fails if one does
# not compile or needs a 64-bit arithmetic helper that the DOS build lacks.
set -u
compiler=${1:-g++}
out=${2:-/tmp/vellamore-core16}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
status=0
count=0
for source in "$root"/base/*.cpp "$root"/runtime/*.cpp "$root"/door/*.cpp "$root"/setup/*.cpp "$root"/serial/*.cpp "$root"/screen/*.cpp; do
  [ -e "$source" ] || continue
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
  count=$((count + 1))
done
echo "$count core sources checked in 16-bit mode"
exit $status
