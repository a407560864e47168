#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says.
#   tools/format.sh        check only; lists what differs and exits non-zero
#   tools/format.sh fix    rewrites the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
# Outside a git checkout (an unpacked archive) every source file but the builds'.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . \( -path './build*' -o -path './.*' \) -prune -o \
                            \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
fi
# With no files clang-format would read standard input and check nothing.
if [ ${#files[@]} -eq 0 ]; then
  echo "tools/format.sh: no C++ files found" >&2
  exit 1
fi
if [ "${1:-}" = fix ]; then
  clang-format -i --style=file "${files[@]}"
else
  clang-format --dry-run --Werror --style=file "${files[@]}"
fi
