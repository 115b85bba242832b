#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build (make fuzz builds one in build-fuzz) for SECONDS
# each, on a copy of its seed corpus, so that what it finds stays out of the tree. A failing
# input is kept in the work folder and named; the exit status is 1 when any target failed.
#   scripts/fuzz.sh SECONDS [BUILD] [TARGET...]
set -u
seconds=${1:?usage: scripts/fuzz.sh SECONDS [BUILD] [TARGET...]}
build=${2:-build-fuzz}
shift $(( $# >= 2 ? 2 : $# ))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$build/fuzz-work
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$source_dir"/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
failed=0
printf '%-20s %12s %8s %s\n' target executions seconds result
for target in "${targets[@]}"; do
  binary=$build/fuzz/fuzz_$target
  [ -x "$binary" ] || { echo "no $binary: build it with make fuzz" >&2; exit 1; }
  mkdir -p "$work/$target"
  log=$work/$target.log
  # New inputs go to the work copy; the seed corpus is only read.
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$target-" "$work/$target" "$source_dir/fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    result=ok
  else
    result="FAILED ($(ls "$work/$target"-* 2>/dev/null | tr '\n' ' ')see $log)"
    failed=1
  fi
  printf '%-20s %12s %8s %s\n' "$target" "${runs:-?}" "$seconds" "$result"
done
exit $failed
