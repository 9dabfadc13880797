#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite through CTest:
# first the Release build (warnings are errors), then the store tests under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

# A compiler cache, when the machine has one, makes a second build of the same sources (another
# clone, another build folder) mostly a copy. Paths are taken relative to the checkout.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== Release build and tests"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTORA_WERROR=ON "${launcher[@]}"
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

echo "== Store tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTORA_WERROR=ON -DKESTORA_SANITIZE=ON \
  -DKESTORA_BUILD_BENCH=OFF "${launcher[@]}"
targets=$(cmake --build build-asan --target help | sed -n 's/^\(test_data_[A-Za-z0-9_]*\):.*/\1/p')
# shellcheck disable=SC2086
cmake --build build-asan -j "$jobs" --target $targets
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L data --output-on-failure -j "$jobs"
