#!/usr/bin/env bash
# Runs a test program once in one process: run-tests.sh PROGRAM [FILTER [ARGUMENTS…]].
# Fails when any pattern of the filter (each one before the "-", one at a time) matches no test, so a
# renamed suite cannot drop out of a run unseen; and when one test runs longer than TAVIO_TEST_TIMEOUT
# seconds (120 unless set), which the program itself reports by the test's name.
set -euo pipefail
program="$1"
filter="${2:-*}"
shift $(( $# < 2 ? $# : 2 ))
export TAVIO_TEST_TIMEOUT="${TAVIO_TEST_TIMEOUT:-120}"

positive="${filter%%-*}"
negative=""
if [[ "$filter" == *-* ]]; then negative="-${filter#*-}"; fi
IFS=':' read -r -a patterns <<<"$positive"
total=0
for pattern in "${patterns[@]}"; do
  [ -n "$pattern" ] || continue
  # Listed tests are the lines indented under their suite's name.
  count="$("$program" --gtest_list_tests --gtest_filter="$pattern$negative" | grep -c '^  ' || true)"
  if [ "$count" -eq 0 ]; then
    echo "run-tests: '$pattern' matches no test in $(basename "$program")" >&2
    exit 1
  fi
  total=$((total + count))
done
echo "run-tests: $(basename "$program") --gtest_filter='$filter': $total tests listed"
"$program" --gtest_filter="$filter" "$@"
