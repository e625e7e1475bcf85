#!/usr/bin/env bash
# Runs every benchmark program built under <build>/bench-bin and prints their figures.
# A program may print its own summary table (figures beside their references) after the
# Google Benchmark output.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
programs=("$build"/bench-bin/*)
if [ "${#programs[@]}" -eq 0 ]; then echo "bench: no benchmark programs built"; exit 0; fi
for program in "${programs[@]}"; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_counters_tabular=true
done
