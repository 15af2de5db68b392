#!/usr/bin/env bash
# Installs what building, testing and the demo need on a fresh Debian machine.
set -eu
packages="cmake g++ make clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev faketime socat tmux dosbox"
# The Debian package and its test, the tiny BBS of the examples, the screen as a picture.
packages="$packages dpkg-dev file lintian man-db python3 ansilove console-data"
# The Windows program, cross-compiled, and Wine to run it in the tests.
packages="$packages g++-mingw-w64-x86-64-posix wine64 zip"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $missing
else
  echo "Missing packages:$missing"
  echo "Run: sudo apt-get install -y$missing"
  exit 1
fi
