#!/usr/bin/env bash
# Installs what is missing, builds, checks the C++ format, and runs every
# test: plainly in build/, under valgrind's memcheck, the short fuzz runs,
# and last the whole suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/setup.sh test

echo "== format check (clang-format)"
tools/format.sh

echo "== the programs build alone, without the test libraries"
programs=build-programs
TINTWELL_BUILD_DIR=$programs tools/setup.sh programs \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
version=$(sed -n 's/^project(Tintwell VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$programs/tintwell-server" --version)" = "Tintwell Server $version" ]
[[ "$("$programs/tintwell" --help)" == "Usage: "* ]]
[ "$("$programs/tintwell" --version --help | sed -n 1p)" = "Tintwell $version" ]
if compgen -G "$programs/*_test" > /dev/null || compgen -G "$programs/bench_*" > /dev/null; then
  echo "$programs holds test or benchmark programs" >&2
  exit 1
fi

jobs=$(nproc)
unset DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== tests under valgrind memcheck"
tools/valgrind.sh build

echo "== short fuzz runs (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)"
tools/fuzz.sh

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTINTWELL_SANITIZE=ON -DTINTWELL_BENCH=OFF > /dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
ctest --test-dir build-asan --output-on-failure -j "$jobs"
