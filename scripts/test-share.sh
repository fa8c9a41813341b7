#!/usr/bin/env bash
# Usage: test-share.sh <k> <n> <test program> [arguments...]
# Runs the k-th of n shares of a QtTest program: every n-th of the test functions it lists,
# starting at the k-th. ctest runs each share as a test of its own, so one long program is spread
# over the machine instead of holding up the end of the run. A function added to the program is
# in some share without anyone listing it.
set -euo pipefail
share=$1
shares=$2
program=$3
shift 3
mapfile -t functions < <("$program" -functions | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)()$/\1/p')
selected=()
for i in "${!functions[@]}"; do
  if (( i % shares == share - 1 )); then selected+=("${functions[$i]}"); fi
done
if [ "${#selected[@]}" -eq 0 ]; then
  echo "test-share.sh: $program has no test function for share $share of $shares" >&2
  exit 1
fi
exec "$program" "${selected[@]}" "$@"
