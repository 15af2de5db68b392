#!/usr/bin/env bash
# Prints the include graph between the program's folders and fails when the
# arrows do not run one way: a cycle between folders, the platform
# (platform/ and every room under it) including a core folder other than
# base/, the core including a platform room instead of the interface
# platform/*.h, or base/ including anything of the program.
#
# It also keeps the platform's rooms apart. The virtual PC
# (platform/virtual_pc/) takes only the C++ library's headers, never a
# system's (and <getopt.h>, whose getopt_long the C libraries of every
# system it is built for have alike), and reaches its operating system through its interface
# (platform/virtual_pc/os/), never into a system room; the two system rooms
# (platform/posix/, platform/windows/) never include each other; no room
# includes the virtual PC's top, where the face files are; a platform
# service header is included only by its face file there
# (platform/virtual_pc/clock.cpp for platform/clock.h); and the files of
# the desktop rooms include each other in no circle.
# Usage: check-include-graph.sh [ROOT]  (the repository's root by default)
set -u
tools=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$tools/.." && pwd)}
cd "$root" || exit 1
# The core's folders are those of its source list; base/ has rules of its own.
core=$("$tools/core-sources.sh" | xargs -n 1 dirname | sort -u | grep -vx base)
# The services the core calls, one face file each at the virtual PC's top;
# the other platform/*.h headers are maps that the core and every room share.
services="caller_line clock files hardware idle keyboard process video"
vpc=platform/virtual_pc
systems="platform/posix platform/windows"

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

# The room of a platform folder: the virtual PC, a system room, or none.
room_of() {
  case "$1" in
    $vpc | $vpc/*) echo "$vpc" ;;
    platform/posix | platform/posix/*) echo platform/posix ;;
    platform/windows | platform/windows/*) echo platform/windows ;;
  esac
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
      [ "$to" = $vpc ] && fail "a room includes the virtual PC's top: $file includes from $to/"
      from_room=$(room_of "$from")
      to_room=$(room_of "$to")
      if [ "$from_room" = $vpc ] && [ -n "$to_room" ] && [ "$to_room" != $vpc ]; then
        fail "the virtual PC reaches a system room past its interface: $file includes from $to/"
      fi
      if [ -n "$from_room" ] && [ "$from_room" != $vpc ] && [ -n "$to_room" ] && [ "$to_room" != $vpc ] &&
        [ "$from_room" != "$to_room" ]; then
        fail "the system rooms include each other: $file includes from $to/"
      fi ;;
    *)
      case "$to" in
        platform/*) fail "the core reaches the host past platform/*.h: $file includes from $to/" ;;
      esac ;;
  esac
done <<<"$edges"

# shellcheck disable=SC2086
if ! cycle=$(awk -v rooms="$vpc/ platform/posix/ platform/windows/" '
    BEGIN { n = split(rooms, room, " ") }
    function desktop(file,   i) { for (i = 1; i <= n; ++i) if (index(file, room[i]) == 1) return 1; return 0 }
    desktop($3) && desktop($4) && $3 != $4 { print $3, $4 }' <<<"$includes" |
  sort -u | tsort 2>&1 >/dev/null); then
  fail "files of the desktop rooms include each other in a circle: $(tr '\n' ' ' <<<"$cycle")"
fi

for service in $services; do
  header=platform/$service.h
  [ -f "$header" ] || continue
  face=$vpc/$service.cpp
  [ -f "$face" ] && grep -q "^#include \"$header\"" "$face" ||
    fail "$header has no face file: $face implements it on the virtual PC"
  while read -r _ _ file included; do
    [ "$included" = "$header" ] && [ "$file" != "$face" ] && [ -n "$(room_of "$(dirname "$file")")" ] &&
      fail "only the face includes a platform service: $file includes $header, which $face alone implements"
  done <<<"$includes"
done

if [ -d "$vpc" ]; then
  while IFS=: read -r file header; do
    fail "the virtual PC takes only the C++ library's headers: $file includes <$header>"
  done < <(grep -r -H -o '^#include <[^>]*\(\.h\|/\)[^>]*>' "$vpc" --include='*.h' --include='*.cpp' 2>/dev/null |
    sed 's/#include <\(.*\)>/\1/' | grep -v ':getopt\.h$')
fi

[ "$status" -eq 0 ] && echo "The folder includes run one way."
exit $status
