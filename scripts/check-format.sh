#!/usr/bin/env bash
# Fails when a C++ source of the project does not match .clang-format, naming each such file and
# the command that formats them. The same files as the build's `format` target.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find src shell tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
# One clang-format for all files; it names each line that would change as "FILE:LINE:COLUMN: error".
mapfile -t unformatted < <(clang-format --dry-run -Werror "${files[@]}" 2>&1 |
  sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: error: .*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "These ${#unformatted[@]} files do not match .clang-format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Format them with: cmake --build build --target format   (or: clang-format -i FILE...)" >&2
  exit 1
fi
echo "format: all ${#files[@]} C++ files match .clang-format"
