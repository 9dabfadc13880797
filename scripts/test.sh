#!/usr/bin/env bash
# Sets up the machine, checks the sources' formatting, builds everything and runs the whole
# test suite through CTest: first the Release build (warnings are errors) in the build folder the
# program's run shares, then the store tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target over its seeds (each crash ever found is one of them).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-format.sh

jobs=$(nproc)
build=$(realpath -m "${KESTORA_BUILD_DIR:-build}")

echo "== Release build and tests"
bash scripts/configure.sh
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== Store tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# Only what those tests run is built: the store tests and the libraries under them. Line tables
# (-g1) are enough for the sanitizers' reports and compile faster than full debug information.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKESTORA_WERROR=ON \
  -DKESTORA_SANITIZE=ON -DKESTORA_BUILD_BENCH=OFF >/dev/null
targets=$(ctest --test-dir build-asan -L data -N | sed -n 's/^ *Test *#[0-9]*: *\([A-Za-z0-9_]*\)$/test_\1/p')
if [ -z "$targets" ]; then
  echo "No store tests found" >&2
  exit 1
fi
# shellcheck disable=SC2086
cmake --build build-asan -j "$jobs" --target $targets
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L data --output-on-failure -j "$jobs"

echo "== Fuzz targets over their seeds"
bash scripts/fuzz.sh --regression
