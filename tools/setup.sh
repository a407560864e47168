#!/usr/bin/env bash
# Installs the Debian packages Tintwell needs (only those missing), then
# configures and builds into build/.
#   tools/setup.sh         the two programs only: what painting and hosting need
#   tools/setup.sh test    also what the tests, benchmarks and fuzzers need,
#                          and builds the tests and benchmarks as well
# Either way may follow the other in the same build folder: every configure
# states both switches, so the cache never keeps the other way's choice.
# TINTWELL_BUILD_DIR names another build folder; arguments after the mode go
# to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-programs}
[ $# -gt 0 ] && shift
case $mode in
  programs) switches=(-DTINTWELL_TESTS=OFF -DTINTWELL_BENCH=OFF) ;;
  test)     switches=(-DTINTWELL_TESTS=ON -DTINTWELL_BENCH=ON) ;;
  *) echo "usage: $0 [test] [CMAKE_ARGS...]" >&2; exit 2 ;;
esac
build=${TINTWELL_BUILD_DIR:-build}

packages=(cmake g++ make pkg-config libsdl1.2-dev libsdl-net1.2-dev libsdl-image1.2-dev libpng-dev)
if [ "$mode" = test ]; then
  packages+=(libx11-dev googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils
             imagemagick clang libclang-rt-14-dev clang-format valgrind python3 procps)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${switches[@]}" "$@" > /dev/null
cmake --build "$build" -j "$(nproc)"
