#!/usr/bin/env bash
# Writes every artifact of a release into one folder: the Debian packages of
# the Linux program for amd64, arm64 and armhf (CPack, from the build and its
# two ARM builds), the door ZIPs for DOS, 64-bit and 32-bit Windows (built
# with the rest), the source archive of the checked-out commit, and
# SHA256SUMS over all of them.
# Usage: make-dist.sh SOURCE_DIR BUILD_DIR VERSION DIST_DIR
set -eu
source=$1 build=$2 version=$3 dist=$4
rm -rf "$dist" "$build/dist-work"
mkdir -p "$dist" "$build/dist-work"
for arch_build in "$build" "$build/arm64" "$build/armhf"; do
  work="$build/dist-work/$(basename "$arch_build")"
  cpack -G DEB -B "$work" --config "$arch_build/CPackConfig.cmake" >"$work.log" 2>&1 ||
    { cat "$work.log"; echo "make-dist.sh: the package of $arch_build failed"; exit 1; }
  cp "$work"/vellamore_"$version"_*.deb "$dist/"
done
for platform in dos win64 win32; do
  cp "$build/zips/vellamore-$version-$platform.zip" "$dist/"
done
if ! git -C "$source" rev-parse --verify -q HEAD >/dev/null; then
  echo "make-dist.sh: $source is no git checkout: the source archive is made from its commit"
  exit 1
fi
git -C "$source" archive --format=tar.gz --prefix="vellamore-$version/" -o "$dist/vellamore-$version.tar.gz" HEAD
(cd "$dist" && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS)
rm -rf "$build/dist-work"
echo "Release $version in $dist:"
(cd "$dist" && ls -l)
