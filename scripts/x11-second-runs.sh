#!/usr/bin/env bash
# Prints the tests that passed only on their second run (the x11 tests run with
# `ctest --repeat until-pass:2`), read from ctest's log of the run:
#   scripts/x11-second-runs.sh build/Testing/Temporary/LastTest.log
# Each run of a test is a block "<n>/<m> Testing: <name>" … "Test Passed." or "Test Failed.";
# the test's own output sits between "Output:" and "<end of output>" and is never read as a
# result. A test that failed at first and passed at last is listed; one that failed every
# time is the run's failure, reported by ctest itself.
set -euo pipefail
log=${1:?usage: x11-second-runs.sh <LastTest.log>}
if [ ! -r "$log" ]; then
  echo "x11 tests that passed only on their second run: unknown (no ctest log at $log)"
  exit 0
fi
awk '
/^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); inOutput = 0; next }
/^Output:$/ { inOutput = 1; next }
/^<end of output>$/ { inOutput = 0; next }
inOutput { next }
/^Test (Passed|Failed)\.$/ && name != "" {
  if (!(name in first)) { first[name] = $2; order[++count] = name }
  last[name] = $2
  name = ""
}
END {
  for (i = 1; i <= count; i++) {
    n = order[i]
    if (first[n] == "Failed." && last[n] == "Passed.") retried[++found] = n
  }
  if (found == 0) { print "x11 tests that passed only on their second run: none"; exit }
  print "x11 tests that passed only on their second run (" found "):"
  for (i = 1; i <= found; i++) print "  " retried[i]
}' "$log"
