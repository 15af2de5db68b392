#!/usr/bin/env bash
# Prints the include graph between the program's folders and fails when the
# arrows do not run one way: a cycle between folders, the platform
# (platform/ and every room under it) including a core folder other than
# base/, the core including a host room instead of the interface
# platform/*.h, a host room including the host's top (platform/host/), or
# base/ including anything of the program.
# Usage: check-include-graph.sh [ROOT]  (the repository's root by default)
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 1
core="runtime door setup serial screen"

folders=$(for folder in base runtime door setup serial screen platform; do [ -d "$folder" ] && echo "$folder"; done)
# shellcheck disable=SC2086
edges=$(find $folders \( -name '*.h' -o -name '*.cpp' \) | sort |
  while read -r file; do
    from=$(dirname "$file")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
      while read -r included; do
        to=$(dirname "$included")
        [ "$to" != "$from" ] && [ "$to" != . ] && echo "$from $to $file"
      done
  done)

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
        platform/host/*) [ "$to" = platform/host ] && fail "a host room includes the host's top: $file includes from $to/" ;;
      esac ;;
    *)
      case "$to" in
        platform/*) fail "the core reaches the host past platform/*.h: $file includes from $to/" ;;
      esac ;;
  esac
done <<<"$edges"
[ "$status" -eq 0 ] && echo "The folder includes run one way."
exit $status
