#!/usr/bin/env bash
# Prints the core's source files, one a line, relative to the repository's
# root, as cmake/core_sources.cmake lists them: the one list of the core
# that the build and the tools read.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sed -n 's#^[[:space:]]*\([a-z_]*/[^[:space:])]*\.cpp\).*#\1#p' "$root/cmake/core_sources.cmake"
