#!/usr/bin/env bash
# Installs what building, testing and the demo need on a fresh Debian machine.
# (libncurses-dev: the terminfo library the door links with; its tests compile terminal types with tic.)
set -eu
packages="cmake g++ make clang libclang-rt-dev libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libtsm-dev faketime socat tmux dosbox"
# The Debian package and its test, the tiny BBS of the examples, the screen as a picture.
packages="$packages dpkg-dev file lintian man-db python3 ansilove console-data"
# The Windows program, cross-compiled, and Wine to run it in the tests.
packages="$packages g++-mingw-w64-x86-64-posix wine64"
# The sysop's terminal in a UTF-8 and a Latin-1 locale; the telnet client the README's callers use.
packages="$packages locales telnet"
# A Latin-1 locale is made from the locales package's sources when missing.
latin1=en_US.ISO-8859-1
make_locales() {
  locale -a 2>/dev/null | grep -qix 'en_US.iso88591' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locale: $latin1"
    echo "Run: sudo localedef -i en_US -f ISO-8859-1 $latin1"
    return 1
  fi
  localedef -i en_US -f ISO-8859-1 "$latin1"
}
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -z "$missing" ]; then
  make_locales
  exit $?
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $missing
  make_locales
else
  echo "Missing packages:$missing"
  echo "Run: sudo apt-get install -y$missing"
  exit 1
fi
