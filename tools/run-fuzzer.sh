#!/usr/bin/env bash
# Runs one fuzz target built by the fuzz sub-build (tests/fuzz/CMakeLists.txt)
# for a bounded number of inputs. The committed corpus is read, never
# written: new inputs go to a scratch directory. An input that crashes or
# hangs the target is kept in FINDINGS (default: findings/ beside the fuzz
# binaries, so build/fuzz/findings/<target>/) and the command that replays
# it is printed, with the input itself in base64 for a log that is all a
# developer has (CI).
#   tools/run-fuzzer.sh TARGET [BINARIES [RUNS]]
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
findings=${FINDINGS:-$(cd "$binaries" && pwd)/findings}/$name
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/started"
corpus="$root/tests/fuzz/corpus/$name"
mkdir -p "$scratch/new"
args=("$scratch/new")
[ -d "$corpus" ] && args+=("$corpus")
status=0
"$binary" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/" "${args[@]}" || status=$?
found=$(find "$findings" -type f -newer "$scratch/started" | sort)
for input in $found; do
  echo "Finding of $name kept in $input"
  echo "  replay: $(realpath "$binary") $input"
  if [ "$(stat -c %s "$input")" -le 4096 ]; then
    echo "  the input in base64 (base64 -d > $(basename "$input")):"
    base64 -w 76 "$input" | sed 's/^/    /'
  fi
done
exit $status
