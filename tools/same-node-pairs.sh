#!/usr/bin/env bash
# Starts pairs of door runs on the same node at the same moment (a BBS that
# gives two callers one node) and counts the pairs that leave no complete
# node file behind. Not part of make test, which runs a few such pairs.
#   tools/same-node-pairs.sh [BINARY [PAIRS [AT_ONCE]]]
set -eu
binary=$(realpath "${1:-build/vellamore}")
pairs=${2:-200}
at_once=${3:-25}
. "$(dirname "$0")/node-tree.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Untouched, given back once, or given back by one run after the other.
old=$(node_file 20 | md5sum)
new=$(node_file 52 | md5sum)
twice=$(node_file 84 | md5sum)

run_door() { # tree index
  run_local_door "$binary" "$1" "$1/out$2" >"$1/rc$2"
}

lost=0
twice_count=0 once_count=0 old_count=0
declare -A exits=()
for ((first = 0; first < pairs; first += at_once)); do
  for ((p = first; p < first + at_once && p < pairs; ++p)); do
    tree="$work/pair$p"
    make_node_tree "$tree"
    run_door "$tree" 1 &
    run_door "$tree" 2 &
  done
  wait
  for ((p = first; p < first + at_once && p < pairs; ++p)); do
    node="$work/pair$p/wc30/wcwork/node1"
    ok=no
    if [ -f "$node/userinfo.dat" ]; then
      sum=$(md5sum <"$node/userinfo.dat")
      [ "$sum" = "$old" ] || [ "$sum" = "$new" ] || [ "$sum" = "$twice" ] && ok=yes
    elif [ -f "$node/tnew.dat" ]; then
      sum=$(md5sum <"$node/tnew.dat")
      [ "$sum" = "$new" ] || [ "$sum" = "$twice" ] && ok=yes
    fi
    case "${sum:-}" in
      "$twice") twice_count=$((twice_count + 1)) ;;
      "$new") once_count=$((once_count + 1)) ;;
      "$old") old_count=$((old_count + 1)) ;;
    esac
    sum=
    if [ $ok = no ]; then
      lost=$((lost + 1))
      echo "pair $p: no complete node file:" $(ls "$node")
      head -c 400 "$node"/* | od -c | head -20
    fi
    pair_exits="$(cat "$work/pair$p/rc1") $(cat "$work/pair$p/rc2")"
    [ "$pair_exits" = "0 0" ] || echo "pair $p: exit codes $pair_exits:" $(grep -h "Runtime error" "$work/pair$p"/out* || true)
    exits[$pair_exits]=$((${exits[$pair_exits]:-0} + 1))
  done
  rm -rf "$work"/pair*
done
echo "$pairs same-node pairs: $lost left no complete node file"
echo "  line 8 afterwards: $twice_count given back twice (one run after the other), $once_count once, $old_count untouched"
for codes in "${!exits[@]}"; do echo "  exit codes $codes: ${exits[$codes]} pairs"; done
[ "$lost" -eq 0 ]
