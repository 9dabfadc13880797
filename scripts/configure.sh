#!/usr/bin/env bash
# Configures the one build folder that running, testing, benchmarking and the screenshots share
# (Release, warnings as errors, tests and benchmarks defined; a plain build makes the program and
# the tests, the benchmarks only when asked for). Each script passes the same values, so one that
# follows another compiles nothing new. The folder: $KESTORA_BUILD_DIR, default build/.
# Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KESTORA_BUILD_DIR:-build}
generator=()
if [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKESTORA_WERROR=ON \
  -DKESTORA_BUILD_TESTS=ON -DKESTORA_BUILD_BENCH=ON "$@" >/dev/null
