# Run by CPack for a package of another processor: dpkg-shlibdeps, which
# finds the libraries the program needs and the packages that hold them,
# looks them up as that architecture's (Debian's multiarch installs them
# beside this machine's own: tools/install-deps.sh).
set(ENV{DEB_HOST_ARCH} @VELLAMORE_DEBIAN_ARCHITECTURE@)
