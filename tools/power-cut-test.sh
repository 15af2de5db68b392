#!/usr/bin/env bash
# Power cuts after normal runs, on loop-mounted ext4 with default options
# (needs root, losetup and mkfs.ext4; not part of make test). Each cut: a
# fresh file system holds a BBS tree, the door runs to its end in local
# mode, then after a random wait of MIN to MAX seconds the block device is
# copied as it stands (O_DIRECT: only what reached the device, not what
# still waits in the page cache), which is what a power cut at that moment
# leaves. The copy is mounted (the journal replays) and the node file must
# be complete: the old one or the new one.
#   sudo tools/power-cut-test.sh [BINARY [CUTS [MIN [MAX]]]]
set -eu
binary=$(realpath "${1:-build/vellamore}")
cuts=${2:-20}
min=${3:-2}
max=${4:-25}
. "$(dirname "$0")/node-tree.sh"
work=$(mktemp -d)
devices=()
cleanup() {
  for mount in "$work"/*/mnt "$work"/*/check; do
    mountpoint -q "$mount" 2>/dev/null && umount "$mount"
  done
  for device in "${devices[@]}"; do losetup -d "$device" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

old=$(node_file 20 | md5sum)
new=$(node_file 52 | md5sum)

one_cut() { # index
  local dir="$work/$1"
  mkdir -p "$dir/mnt" "$dir/check"
  truncate -s 32M "$dir/disk.img"
  local device
  device=$(losetup -f --show "$dir/disk.img")
  echo "$device" >"$dir/device"
  mkfs.ext4 -q -F "$device"
  mount "$device" "$dir/mnt"
  make_node_tree "$dir/mnt"
  sync -f "$dir/mnt"
  local code
  code=$(run_local_door "$binary" "$dir/mnt" "$dir/out")
  local wait=$((min + RANDOM % (max - min + 1)))
  sleep "$wait"
  dd if="$device" of="$dir/cut.img" bs=1M iflag=direct status=none
  umount "$dir/mnt"
  local copy
  copy=$(losetup -f --show "$dir/cut.img")
  echo "$copy" >>"$dir/device"
  mount "$copy" "$dir/check"
  local node="$dir/check/wc30/wcwork/node1" verdict="LOST"
  if [ -f "$node/userinfo.dat" ]; then
    case "$(md5sum <"$node/userinfo.dat")" in
      "$old") verdict="old" ;;
      "$new") verdict="new" ;;
    esac
  elif [ -f "$node/tnew.dat" ] && [ "$(md5sum <"$node/tnew.dat")" = "$new" ]; then
    verdict="new, as tnew.dat"
  fi
  echo "cut $1: exit $code, cut ${wait}s after the end: node file $verdict ($(ls -l "$node" | tail -n +2 | awk '{print $NF" "$5" bytes"}' | tr '\n' ';'))" >"$dir/verdict"
  umount "$dir/check"
}

for ((cut = 1; cut <= cuts; ++cut)); do
  one_cut "$cut" &
done
wait
for ((cut = 1; cut <= cuts; ++cut)); do
  while read -r device; do devices+=("$device"); done <"$work/$cut/device"
  cat "$work/$cut/verdict" 2>/dev/null || echo "cut $cut: did not finish"
done
lost=$(cat "$work"/*/verdict 2>/dev/null | grep -c LOST || true)
echo "$cuts power cuts: $lost left no complete node file"
[ "$lost" -eq 0 ]
