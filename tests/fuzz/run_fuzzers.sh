#!/usr/bin/env bash
# Runs each fuzz target for SECONDS, side by side, from the checked-in seeds.
# Fails on any finding (crash, leak, hang, or a model mismatch); the input that
# found it is kept in the artifact folder it names.
# Usage: run_fuzzers.sh BUILD-DIR SECONDS [ARTIFACT-DIR]
set -euo pipefail
build=$1 seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
artifacts=${3:-$(mktemp -d)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=(database command_line stella_list)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target" "$artifacts/$target"
  "$build/tests/fuzz/fuzz_$target" "$work/$target" "$here/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target/" >"$work/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  if wait "${pids[$index]}"; then
    echo "fuzz_$target: no finding"
  else
    echo "fuzz_$target: FINDING (inputs in $artifacts/$target)"
    status=1
  fi
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec' \
    "$work/$target.log" || tail -n 40 "$work/$target.log"
done
exit $status
