#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says.
#   tools/format.sh        check only; lists what differs and exits non-zero
#   tools/format.sh fix    rewrites the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = fix ]; then
  clang-format -i --style=file "${files[@]}"
else
  clang-format --dry-run --Werror --style=file "${files[@]}"
fi
