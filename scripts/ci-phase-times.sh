#!/usr/bin/env bash
# Prints the wall and CPU (user+system) time of each phase of a CI log, and the whole run's:
#   taskset -c 0,1 bash .ci/run 2>&1 | tee ci.log; scripts/ci-phase-times.sh ci.log
# It reads the "ci-phase begin|end <name> <epoch seconds> cpu=<seconds> [status=<n>]" stamps
# .ci/run prints; other lines are ignored. Reads standard input without a file.
set -euo pipefail
awk '
function clock(s) { s = int(s + 0.5); return sprintf("%d:%02d:%02d", int(s / 3600), int((s % 3600) / 60), s % 60) }
$1 == "ci-run" { print; next }
$1 != "ci-phase" { next }
{
  cpu = $5; sub(/^cpu=/, "", cpu)
  if ($2 == "begin") {
    if (!(($3) in began)) order[++count] = $3
    began[$3] = $4; cpu_begin[$3] = cpu
    if (first == "") first = $4
  } else if ($2 == "end" && (($3) in began)) {
    st = $6; sub(/^status=/, "", st)
    wall[$3] = $4 - began[$3]; used[$3] = cpu - cpu_begin[$3]; status[$3] = st
    last = $4
  }
}
END {
  if (count == 0) { print "no ci-phase stamps found" > "/dev/stderr"; exit 1 }
  printf "%-12s %10s %10s  %s\n", "phase", "wall", "cpu", "status"
  for (i = 1; i <= count; i++) {
    p = order[i]
    if (p in wall) {
      printf "%-12s %10s %10s  %s\n", p, clock(wall[p]), clock(used[p]), status[p]
      cpu_total += used[p]
    } else {
      printf "%-12s %10s %10s  %s\n", p, "-", "-", "unfinished"
    }
  }
  if (last != "") printf "%-12s %10s %10s\n", "total", clock(last - first), clock(cpu_total)
}' "$@"
