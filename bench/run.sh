#!/usr/bin/env bash
# Usage: bench/run.sh [build folder]   (make bench builds first, then calls this)
#
# Runs every benchmark program built under <build>/bench-bin, then the running program's
# figures under a private Xvfb display (bench/app/program_figures.py, then the launcher's
# bench/app/launcher_figures.py, then bench/app/opening_stalls.py, then the hostile copies' tovra_hostile_copies_bench), keeps
# each output in <build>/bench-results/ and ends with one table of every figure beside its reference
# (bench/app/figures_table.py). Exits non-zero when a program failed or stated no figures,
# after printing the table; missed targets are counted under it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-build}" && pwd) || { echo "bench: no build folder ${1:-build}" >&2; exit 1; }
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"

status=0
outputs=()
shopt -s nullglob
for program in "$build"/bench-bin/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  echo "== $name"
  "$program" --benchmark_counters_tabular=true 2>&1 | tee "$results/$name.txt"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then echo "bench: $name failed" >&2; status=1; fi
  outputs+=("$results/$name.txt")
done

if [ -x "$build/app/tovra" ] && [ -x "$build/bench-tools/tovra_capture_probe" ]; then
  echo "== tovra (the running program, under Xvfb)"
  "$root/scripts/run-x11.sh" python3 "$here/app/program_figures.py" "$build" 2>&1 | tee "$results/tovra.txt"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then echo "bench: the program figures failed" >&2; status=1; fi
  outputs+=("$results/tovra.txt")
  echo "== the launcher in the running program, under Xvfb"
  "$root/scripts/run-x11.sh" python3 "$here/app/launcher_figures.py" "$build" 2>&1 | tee "$results/launcher.txt"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then echo "bench: the launcher figures failed" >&2; status=1; fi
  outputs+=("$results/launcher.txt")
  echo "== the surfaces' first openings in the running program, under Xvfb"
  "$root/scripts/run-x11.sh" python3 "$here/app/opening_stalls.py" "$build" 2>&1 | tee "$results/openings.txt"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then echo "bench: the opening stalls failed" >&2; status=1; fi
  outputs+=("$results/openings.txt")
else
  echo "bench: $build/app/tovra not built; no figures of the running program" >&2
  status=1
fi

if [ -x "$build/bench-tools/tovra_hostile_copies_bench" ]; then
  echo "== hostile copies through the X11 clipboard, under Xvfb"
  "$root/scripts/run-x11.sh" "$build/bench-tools/tovra_hostile_copies_bench" 2>&1 | tee "$results/hostile-copies.txt"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then echo "bench: the hostile copies failed" >&2; status=1; fi
  outputs+=("$results/hostile-copies.txt")
else
  echo "bench: tovra_hostile_copies_bench not built" >&2
  status=1
fi

if [ "${#outputs[@]}" -eq 0 ]; then echo "bench: no benchmark programs built" >&2; exit 1; fi
python3 "$here/app/figures_table.py" "${outputs[@]}" || status=1
exit "$status"
