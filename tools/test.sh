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
