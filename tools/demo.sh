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

echo "Node 1 logon time (line 7): $(sed -n 7p "$userinfo" | tr -d '\r')"
echo "Line 8 before: $(line8)"
if [ ! -t 0 ] || ! { : >/dev/tty; } 2>/dev/null; then
  echo "No terminal: the name for the local logon is read from standard input."
fi
VELLAMORE_DRIVE_R="$work/r" VELLAMORE_SCREEN_DUMP="$work/screen.bin" \
  "$binary" "$work/door.cfg" /L
status=$?
echo
if [ -s "$work/screen.bin" ] && ! { : >/dev/tty; } 2>/dev/null; then
  echo "The local screen at the end:"
  perl -e 'local $/; my $image = <STDIN>; for my $row (0..24) {
             my $line = join "", map { substr($image, 2 * ($row * 80 + $_), 1) } 0..79;
             $line =~ s/ +$//; print "| $line\n" }' < "$work/screen.bin" | iconv -f CP437 -t UTF-8
fi
echo "Exit code: $status"
if [ -f "$userinfo" ]; then
  echo "Line 8 after:  $(line8)"
else
  echo "The user-information file is gone (see the run-time error above)."
fi
exit $status
