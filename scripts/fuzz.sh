#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz: clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs them.
#   scripts/fuzz.sh [SECONDS] [TARGET...]  fuzzes each target (default: all) for SECONDS (default
#                                          600), one after another, starting from its seeds in
#                                          tests/fuzz/corpus/<target>; new inputs go to
#                                          build-fuzz/corpus/<target>, a crash to build-fuzz/findings/.
#                                          Prints each run's executions per second and corpus size.
#   scripts/fuzz.sh --regression           runs every target once over its seeds (the test command).
# A crash's input belongs in tests/fuzz/corpus/<target>/ once it is fixed, so it is replayed for good.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
targets_all=(expiry records cloud_values ocr_answer legal_markup listing_page)

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)"

# Leaks in a reader would show in a long run; the sanitizers stop at the first finding.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ "${1:-}" = "--regression" ]; then
  for target in "${targets_all[@]}"; do
    seeds=(tests/fuzz/corpus/"$target"/*)
    "$build/fuzz_$target" -runs=0 "${seeds[@]}" >"$build/regression_$target.log" 2>&1 || {
      cat "$build/regression_$target.log" >&2
      echo "fuzz regression: $target failed on its seeds" >&2
      exit 1
    }
    echo "fuzz regression: $target, ${#seeds[@]} seeds, no finding"
  done
  exit 0
fi

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${targets_all[@]}")
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  log="$build/fuzz_$target.log"
  status=0
  "$build/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/${target}-" "$build/corpus/$target" "tests/fuzz/corpus/$target" \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  # The corpus as libFuzzer last reported it (inputs/size), seeds included.
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | sed 's/corp: //')
  echo "fuzz $target: ${seconds} s, ${runs:-?} executions, ${speed:-?} exec/s, corpus ${corpus:-?}, exit $status"
  if [ "$status" -ne 0 ]; then
    tail -40 "$log" >&2
    echo "fuzz $target: finding kept in $build/findings/" >&2
    exit "$status"
  fi
done
