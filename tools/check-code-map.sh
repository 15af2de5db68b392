#!/usr/bin/env bash
# Fails when a source file has no line in doc/CODE-MAP.md, or the map names
# a file that is not there. Source files are the repository's code, build
# and tool files; the case trees of the include check and of this check,
# the fixtures and the fuzz corpus are data.
# Usage: check-code-map.sh [ROOT]  (the repository's root by default)
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 1
map=doc/CODE-MAP.md

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . \( -path ./.git -o -path './build*' \) -prune -o -type f -print | sed 's#^\./##'
  fi
}

sources=$(list_files | grep -E '(\.(cpp|h|S|ld|sh|py|cmake)|/CMakeLists\.txt|^CMakeLists\.txt|^Makefile|^\.ci/run)$' |
  grep -vE '^(tests/include_graph|tests/code_map|tests/fixtures|tests/fuzz/corpus)/' | sort -u)
listed=$(sed -n 's/^- `\([^`]*\)`.*/\1/p' "$map" | sort)

status=0
while read -r file; do
  [ -n "$file" ] || continue
  grep -qxF -- "$file" <<<"$listed" || { echo "FAIL: $file has no line in $map"; status=1; }
done <<<"$sources"
while read -r file; do
  [ -n "$file" ] || continue
  [ -e "$file" ] || { echo "FAIL: $map names $file, which is not there"; status=1; }
done <<<"$listed"
[ "$(uniq -d <<<"$listed")" = "" ] || { echo "FAIL: $map lists a file twice: $(uniq -d <<<"$listed" | tr '\n' ' ')"; status=1; }
[ "$status" -eq 0 ] && echo "Every source file has its line in $map."
exit $status
