#!/usr/bin/env bash
# Runs the 16-bit check on one source that it must refuse, and passes only if
# the check fails with the expected reason.
# Usage: expect_refused.sh CHECK COMPILER OUTPUT_DIR SOURCE REASON
set -u
report=$("$1" "$2" "$3" "$4" 2>&1)
status=$?
echo "$report"
if [ "$status" -eq 0 ]; then
  echo "the 16-bit check accepted $4"
  exit 1
fi
grep -q -- "$5" <<<"$report" || { echo "the 16-bit check did not say: $5"; exit 1; }
