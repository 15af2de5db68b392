#!/usr/bin/env bash
# Runs the door in local mode on a copy of the bundled example BBS tree and
# shows line 8 of node 1's user-information file before and after.
set -u
binary=${1:-build/vellamore}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/examples/." "$work/"
userinfo="$work/r/wc30/wcwork/node1/userinfo.dat"
line8() { sed -n 8p "$userinfo" | tr -d '\r'; }

# The caller of the sample node logged on 25 minutes ago.
logon=$(date -d '-25 minutes' +%H:%M:%S)
sed -i "7s/^.*$/$logon\r/" "$userinfo"

# The door clears the terminal when it draws its screen: what the demo has
# to show comes once the door has ended.
logon_line=$(sed -n 7p "$userinfo" | tr -d '\r')
before=$(line8)
if [ ! -t 0 ]; then
  echo "Standard input is no terminal: the name for the local logon is read from it."
fi
VELLAMORE_DRIVE_R="$work/r" \
  "$binary" "$work/door.cfg" /L
status=$?
echo "Exit code: $status"
echo "Node 1 logon time (line 7): $logon_line"
echo "Line 8 before: $before"
if [ -f "$userinfo" ]; then
  echo "Line 8 after:  $(line8)"
else
  echo "The user-information file is gone (see the run-time error above)."
fi
exit $status
