#!/usr/bin/env bash
# Fails when a CTest test name is too long for one line of `make test`
# output: CTest pads every line to the longest name, and a line stays within
# 160 characters while the longest name is within this limit.
set -u
limit=112
build=${1:-build}
long=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' | awk -v limit="$limit" 'length > limit')
if [ -n "$long" ]; then
  echo "FAIL: test names longer than $limit characters:"
  echo "$long"
  exit 1
fi
echo "every test name fits in $limit characters"
