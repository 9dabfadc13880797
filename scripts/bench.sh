#!/usr/bin/env bash
# Builds the benchmarks (Release, in the shared build folder) and runs every one of them on the
# large shop's store file, printing the figures and one PASS/FAIL line per speed target.
# The large shop is generated on the first run and kept in $KESTORA_BENCH_DIR (default: a folder
# under the system's temporary folder) for later runs. Extra arguments go to every benchmark, for
# example --benchmark_filter=Catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# The build folder of the program and the tests: only the benchmarks' own sources are new here.
bash scripts/configure.sh
build=$(realpath -m "${KESTORA_BUILD_DIR:-build}")
# The benchmark programs only: every bench_<name> target has helper targets (bench_<name>_autogen,
# bench_<name>_autogen_timestamp_deps) that build no program and must not be run.
targets=$(cmake --build "$build" --target help |
  sed -n -e '/_autogen\(_timestamp_deps\)\{0,1\}:/d' -e 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p')
if [ -z "$targets" ]; then
  echo "No benchmarks found" >&2
  exit 1
fi
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $targets

# 0 only when every benchmark ran and met all of its targets.
failed=()
for target in $targets; do
  echo "== $target"
  if [ ! -x "$build/bench/$target" ]; then
    echo "$target: no program at $build/bench/$target" >&2
    failed+=("$target")
  elif ! "$build/bench/$target" "$@"; then
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
echo "Every benchmark met its targets"
