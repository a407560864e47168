#!/usr/bin/env bash
# Installs the Debian packages Tintwell needs (only those missing), then
# configures and builds into build/.  "setup.sh test" also installs what the
# tests, benchmarks and fuzzers need.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config libx11-dev libsdl1.2-dev libsdl-net1.2-dev libsdl-image1.2-dev libpng-dev)
if [ "${1:-}" = test ]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick
             clang libclang-rt-14-dev clang-format valgrind python3 procps)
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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)"
