#!/usr/bin/env bash
# Runs every fuzz target of a TOVRA_FUZZ build for FUZZ_SECONDS each, side by side, each on a
# scratch copy of its seed corpus (the committed seeds never change). Crash, leak, timeout and
# out-of-memory inputs land in <build>/fuzz-artifacts/. Fails when any target found one.
set -uo pipefail
build=${1:?usage: run.sh <build dir>}
seconds=${FUZZ_SECONDS:-60}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/fuzz-bin"
artifacts="$build/fuzz-artifacts"
logs="$build/fuzz-logs"
mkdir -p "$artifacts" "$logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

targets=()
for corpus in "$here"/corpus/*/; do targets+=("$(basename "$corpus")"); done

declare -A pids
for t in "${targets[@]}"; do
  if [ ! -x "$bin/$t" ]; then echo "fuzz: $bin/$t is missing" >&2; exit 1; fi
  mkdir -p "$scratch/$t"
  cp "$here/corpus/$t/"* "$scratch/$t/"
  dict=()
  [ -f "$here/dict/$t.dict" ] && dict=(-dict="$here/dict/$t.dict")
  "$bin/$t" "$scratch/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$t-" >"$logs/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
printf '%-18s %12s %8s  %s\n' target execs corpus result
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then result=ok; else result="FAILED (see $logs/$t.log)"; failed=1; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$')
  size=$(find "$scratch/$t" -type f | wc -l)
  printf '%-18s %12s %8s  %s\n' "$t" "${execs:-?}" "$size" "$result"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings kept in $artifacts" >&2
fi
exit $failed
