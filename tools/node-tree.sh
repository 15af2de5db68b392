# Sourced by the node-file tools: a BBS tree with one node and a local run
# of the door in it at a fixed time of day (the caller logged on at 10:15,
# the door runs at 10:47: it gives back 32 minutes).
faketime_library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

node_file() { # minutes
  for i in 1 2 3 4 5 6; do printf 'line %s\r\n' "$i"; done
  printf '10:15\r\n%s\r\n' "$1"
  for i in $(seq 9 18); do printf 'line %s\r\n' "$i"; done
}

make_node_tree() { # directory
  mkdir -p "$1/wc30/wcwork/node1" "$1/drop"
  printf 'GAP\r\nR:\\DROP\\\r\nSYSOP\r\n\r\n0\r\n' >"$1/door.cfg"
  node_file 20 >"$1/wc30/wcwork/node1/userinfo.dat"
}

run_local_door() { # binary tree output; gives the exit code
  local code=0
  echo "JOHN SMITH" | env -i PATH="$PATH" VELLAMORE_SCREEN=none VELLAMORE_DRIVE_R="$2" \
    LD_PRELOAD="$faketime_library" FAKETIME="@2026-12-22 10:47:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    "$1" "$2/door.cfg" /L >"$3" 2>&1 || code=$?
  echo "$code"
}
