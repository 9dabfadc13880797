#!/usr/bin/env bash
# Sets up the machine, builds the program (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTORA_BUILD_TESTS=OFF -DKESTORA_BUILD_BENCH=OFF
cmake --build build --target kestora
exec ./build/shell/kestora "$@"
