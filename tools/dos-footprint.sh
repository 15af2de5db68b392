#!/usr/bin/env bash
# The DOS program's footprint: bytes of VELLAMOR.COM's image and of its BSS
# per source folder, then the stack high water of the shared cases run in
# DOSBox with the measuring build (bench/dos_stack_bench.cpp).
# Usage: tools/dos-footprint.sh [BUILD-DIRECTORY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target vellamor_com dos_stack_bench >/dev/null
dos="$build/dos"
image=$(stat -c %s "$dos/VELLAMOR.COM")
start="$dos/objects/vellamor_com_start.o"

# Which folder defines a name: code by its debug line information, data by
# the object that defines it (the objects hold the compiler's LTO form).
owners=$(cd "$dos/objects" && find . -name '*.o' ! -name '*_start.o' | sort | while read -r object; do
  folder=$(dirname "${object#./}")
  gcc-nm --defined-only "$object" 2>/dev/null | awk -v folder="$folder" 'NF >= 3 { print $3, folder }'
done)
# Names of internal linkage are not in those tables: such a name is looked
# up in the sources, and counts for a folder when one file defines it.
sources=$("$root/tools/core-sources.sh"; cd "$root" && ls platform/dos/*.cpp)
known=$(echo "$owners" | awk '{ print $1 }')
local=$(nm -S "$dos/VELLAMOR.elf" | awk 'NF == 4 { print $4 }' | sed -E 's/\.(lto_priv|constprop|isra|part|cold)\.[0-9.]+$//' | sort -u |
  grep -vxF "$known" | while read -r name; do
    short=$(echo "$name" | c++filt | sed -E 's/.*:://; s/\(.*//')
    files=$(cd "$root" && grep -lw -- "$short" $sources 2>/dev/null || true)
    [ "$(echo "$files" | grep -c .)" -eq 1 ] && echo "$name $(dirname "$files")"
  done || true)
owners="$owners
$local"
startImage=$(size -A "$start" | awk '$1 == ".text.start" || $1 == ".rodata.start" { s += $2 } END { print s + 0 }')
startBss=$(size -A "$start" | awk '$1 == ".bss.start" { print $2 + 0 }')

{
  echo "$owners" | sed 's/^/owner /'
  nm -S -l "$dos/VELLAMOR.elf" | sed 's/^/symbol /'
} | awk -v root="$root/" -v image="$image" -v startImage="$startImage" -v startBss="$startBss" '
  function hex(text,   value, i) {
    value = 0
    for (i = 1; i <= length(text); i++)
      value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
    return value
  }
  $1 == "owner" { owner[$2] = $3; next }
  $1 == "symbol" && NF >= 5 && $3 ~ /^[0-9a-fA-F]+$/ {
    size = hex($3); kind = tolower($4); name = $5
    sub(/\.(lto_priv|constprop|isra|part|cold)\.[0-9.]+$/, "", name)
    folder = owner[name]
    if (NF >= 6) { file = $6; sub(/:[0-9]+$/, "", file); sub(root, "", file); folder = file; sub(/\/[^\/]*$/, "", folder) }
    if (folder == "") folder = "(not attributed)"
    if (kind == "b") bss[folder] += size; else { code[folder] += size; counted += size }
    seen[folder] = 1
  }
  END {
    printf "VELLAMOR.COM: %d bytes\n", image
    printf "  %-28s %8s %8s\n", "folder", "image", "BSS"
    for (folder in seen) printf "  %-28s %8d %8d\n", folder, code[folder], bss[folder] | "sort -k2 -n -r"
    close("sort -k2 -n -r")
    printf "  %-28s %8d %8d\n", "start-up (start.S)", startImage, startBss
    printf "  %-28s %8d\n", "literals and alignment", image - counted - startImage
  }'
echo
"$build/bench/dos_stack_bench" | head -5
