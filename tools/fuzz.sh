#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build-fuzz/ and
# runs each from its committed seed corpus (fuzz/corpus/<target>/).
#   tools/fuzz.sh        about 15 s per target, one after the other (CI)
#   tools/fuzz.sh long   at least 10 minutes per target, all at once
# FUZZ_SECONDS overrides the time per target. New inputs the fuzzers find go
# to build-fuzz/corpus/<target>/, crashes to build-fuzz/artifacts/<target>/;
# the committed corpus is only read. Exits non-zero on the first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-short}
case $mode in
  short) seconds=${FUZZ_SECONDS:-15}; parallel=0 ;;
  long)  seconds=${FUZZ_SECONDS:-600}; parallel=1 ;;
  *) echo "usage: $0 [short|long]" >&2; exit 2 ;;
esac

targets=(server_lines client_reader command_line brush_mask)
build=$root/build-fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTWELL_FUZZ=ON -DTINTWELL_SANITIZE=ON \
      -DTINTWELL_TESTS=OFF -DTINTWELL_BENCH=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

run() {
  local target=$1 log=$build/fuzz-$1.log
  local max_len=4096
  # Lines reach 65 536 bytes: long runs get inputs long enough to pass the limits.
  if [ "$mode" = long ] && [[ $target == server_lines || $target == client_reader ]]; then
    max_len=140000
  fi
  local dict=()
  [ -f "fuzz/$target.dict" ] && dict=("-dict=$root/fuzz/$target.dict")
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  if "$build/fuzz_$target" "$build/corpus/$target" "$root/fuzz/corpus/$target" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" > "$log" 2>&1; then
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz_$target: $runs executions, $rate per second, no findings"
  else
    echo "fuzz_$target: FINDING (see $log and $build/artifacts/$target/)" >&2
    tail -n 60 "$log" >&2
    return 1
  fi
}

status=0
if [ "$parallel" = 1 ]; then
  pids=()
  for t in "${targets[@]}"; do run "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
else
  for t in "${targets[@]}"; do run "$t" || status=1; done
fi
exit $status
