#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets with clang 14 in build-san (shared with
# scripts/sanitize.sh), generates their seeds, replays the saved crash inputs and seeds under the
# sanitizers, then runs every target for SECONDS (default 30), as many at once as there are
# cores (SKARNEL_FUZZ_JOBS to change). The long run is the same with a long time, e.g.
#   scripts/fuzz.sh 1800
# Each target's corpus grows in build-san/corpus/<target>/ and is kept between runs; a
# crashing input is saved as build-san/crashes/<target>/crash-*, and belongs, once
# understood, in fuzz/regressions/<target>/. Fails when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${SKARNEL_FUZZ_JOBS:-$(nproc)}
build=build-san

bash scripts/sanitized-build.sh

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build/fuzz" --output-on-failure -j "$jobs" -R fuzz_replay

# run_target NAME: one bounded fuzzing run, its log in $build/logs/NAME.log.
run_target() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/crashes/$name"
  "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$name/" \
    "$build/corpus/$name" "$build/fuzz/seeds/$name" >"$build/logs/$name.log" 2>&1
}
export -f run_target
export build seconds

mkdir -p "$build/logs"
names=()
for program in "$build"/fuzz/*_fuzz; do
  names+=("$(basename "$program" _fuzz)")
done
echo "fuzzing ${#names[@]} targets for ${seconds} s each, ${jobs} at a time"
status=0
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}' || status=1

for name in "${names[@]}"; do
  log="$build/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz check failed' "$log"; then
    echo "FAULT $name: see $log and $build/crashes/$name/"
    status=1
  else
    printf '%-16s %10s runs  %s\n' "$name" "${runs:-?}" "${last:-}"
  fi
done
exit $status
