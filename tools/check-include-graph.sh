#!/usr/bin/env bash
# Prints the include graph between the program's folders and fails when the
# arrows do not run one way: a cycle between folders, the platform
# (platform/ and every room under it) including a core folder other than
# base/, the core including a host room instead of the interface
# platform/*.h, a host room including the host's top (platform/virtual_pc/),
# or base/ including anything of the program. Inside the virtual PC and the
# POSIX room it also
# fails on a circle of files, on a platform service header included
# anywhere but its face file at the host's top (platform/virtual_pc/clock.cpp
# for platform/clock.h), and on a header that is not the C++ library's own
# in pc/, the PC model that every host links as it is.
# Usage: check-include-graph.sh [ROOT]  (the repository's root by default)
set -u
tools=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$tools/.." && pwd)}
cd "$root" || exit 1
# The core's folders are those of its source list; base/ has rules of its own.
core=$("$tools/core-sources.sh" | xargs -n 1 dirname | sort -u | grep -vx base)
# The services the core calls, one face file each at the host's top; the
# other platform/*.h headers are maps that the core and every room share.
services="caller_line clock files hardware idle keyboard process video"
host=platform/virtual_pc
posix=platform/posix

# shellcheck disable=SC2086
folders=$(for folder in base $core platform; do [ -d "$folder" ] && echo "$folder"; done)
# "from to file included" for every include of a program header.
# shellcheck disable=SC2086
includes=$(find $folders \( -name '*.h' -o -name '*.cpp' \) | sort |
  while read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
      while read -r included; do
        echo "$(dirname "$file") $(dirname "$included") $file $included"
      done
  done)
edges=$(awk '$1 != $2 && $2 != "." { print $1, $2, $3 }' <<<"$includes")

echo "Folder includes (folder -> the folders it includes):"
awk '{ print $1, $2 }' <<<"$edges" | sort -u |
  awk '$1 != last { if (NR > 1) print line; line = "  " $1 " ->"; last = $1 } { line = line " " $2 } END { print line }'

status=0
fail() {
  echo "FAIL: $1"
  status=1
}

if ! cycle=$(awk '{ print $1, $2 }' <<<"$edges" | sort -u | tsort 2>&1 >/dev/null); then
  fail "the folders include each other in a circle: $(tr '\n' ' ' <<<"$cycle")"
fi
while read -r from to file; do
  [ -z "$from" ] && continue
  case "$from" in
    base) fail "base/ needs nothing, but $file includes from $to/" ;;
    platform | platform/*)
      for folder in $core; do
        [ "$to" = "$folder" ] && fail "the platform includes the core: $file includes from $to/"
      done
      case "$from" in
        $host/*) [ "$to" = $host ] && fail "a host room includes the host's top: $file includes from $to/" ;;
      esac ;;
    *)
      case "$to" in
        platform/*) fail "the core reaches the host past platform/*.h: $file includes from $to/" ;;
      esac ;;
  esac
done <<<"$edges"

if ! cycle=$(awk -v host="$host/" -v posix="$posix/" '(index($3, host) == 1 || index($3, posix) == 1) && (index($4, host) == 1 || index($4, posix) == 1) && $3 != $4 { print $3, $4 }' <<<"$includes" |
  sort -u | tsort 2>&1 >/dev/null); then
  fail "files of the host include each other in a circle: $(tr '\n' ' ' <<<"$cycle")"
fi

for service in $services; do
  header=platform/$service.h
  [ -f "$header" ] || continue
  face=$host/$service.cpp
  [ -f "$face" ] && grep -q "^#include \"$header\"" "$face" ||
    fail "$header has no face file: $face implements it on the host"
  while read -r _ _ file included; do
    [ "$included" = "$header" ] && [ "$file" != "$face" ] && case "$file" in
      $host/*) fail "only the face includes a platform service: $file includes $header, which $face alone implements" ;;
    esac
  done <<<"$includes"
done

if [ -d "$host/pc" ]; then
  while IFS=: read -r file header; do
    fail "the PC model takes only the C++ library's headers: $file includes <$header>"
  done < <(grep -H -o '^#include <[^>]*\(\.h\|/\)[^>]*>' "$host"/pc/* 2>/dev/null | sed 's/#include <\(.*\)>/\1/')
fi

[ "$status" -eq 0 ] && echo "The folder includes run one way."
exit $status
