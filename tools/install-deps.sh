#!/usr/bin/env bash
# Installs what building, testing, the demo and the release need on a fresh Debian machine.
# (libncurses-dev: the terminfo library the door links with; its tests compile terminal types with tic.)
set -eu
packages="cmake g++ make clang libclang-rt-dev libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libtsm-dev faketime socat tmux dosbox"
# The Debian package and its test, the tiny BBS of the examples, the screen as a picture.
packages="$packages dpkg-dev file lintian man-db python3 ansilove console-data"
# The Windows programs, cross-compiled for 64 and 32 bits, and Wine for both to run them in the tests.
packages="$packages g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine32:i386"
# faketime also for the 32-bit Wine, and the C compiler of the forwarder that
# brings its 64-bit-time clock calls to faketime (tests/support/time64_shim/).
packages="$packages libfaketime:i386 gcc-i686-linux-gnu"
# The Linux program for ARM boards (64-bit and 32-bit hard-float), the libraries it links
# with for those architectures (their C library also has the character sets iconv loads),
# and qemu-user to test it on them.
packages="$packages g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user"
packages="$packages libc6:arm64 libc6:armhf libncurses-dev:arm64 libncurses-dev:armhf"
# The release: the door ZIPs unpacked in the tests, and the source archive.
packages="$packages unzip git"
# The sysop's terminal in a UTF-8 and a Latin-1 locale; the telnet client the README's callers use.
packages="$packages locales telnet"
# The Latin-1 locale the tests use. It goes into /etc/locale.gen, so that
# the locales package's trigger, which rebuilds the locale archive from that
# list whenever another package installs (the i386 ones above do), keeps it.
latin1=en_US.ISO-8859-1
latin1_line="$latin1 ISO-8859-1"
have_latin1() { locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; }
list_latin1() {
  grep -qx "$latin1_line" /etc/locale.gen 2>/dev/null && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locale: $latin1"
    echo "Run: echo '$latin1_line' | sudo tee -a /etc/locale.gen && sudo locale-gen"
    return 1
  fi
  echo "$latin1_line" >>/etc/locale.gen
}
make_locales() {
  list_latin1
  have_latin1 && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locale: $latin1"
    echo "Run: sudo locale-gen"
    return 1
  fi
  if command -v locale-gen >/dev/null; then locale-gen >/dev/null; fi
  have_latin1 || localedef -i en_US -f ISO-8859-1 "$latin1"
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=""
for package in $packages; do
  installed "$package" || missing="$missing $package"
done
if [ -z "$missing" ]; then
  make_locales
  exit $?
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # The locale listed before anything installs, so that no trigger drops it.
  [ -e /etc/locale.gen ] && list_latin1
  # wine32 comes from the i386 architecture, the ARM C libraries from theirs.
  for architecture in i386 arm64 armhf; do
    dpkg --print-foreign-architectures | grep -qx "$architecture" || dpkg --add-architecture "$architecture"
  done
  apt-get update -qq
  apt-get install -y -qq $missing
  make_locales
else
  echo "Missing packages:$missing"
  echo "Run: for a in i386 arm64 armhf; do sudo dpkg --add-architecture \$a; done && sudo apt-get update && sudo apt-get install -y$missing"
  exit 1
fi
