#!/usr/bin/env bash
# Builds the x86_64 tree (with tests) and the i686 deliverables.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
jobs=$(nproc)

cmake -S "$VX_ROOT" -B "$VX_BUILD/x86_64" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$VX_ROOT/cmake/mingw-x86_64.cmake" -DVANTRELIX_TESTS=ON >/dev/null
cmake --build "$VX_BUILD/x86_64" -j "$jobs"

cmake -S "$VX_ROOT" -B "$VX_BUILD/i686" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$VX_ROOT/cmake/mingw-i686.cmake" -DVANTRELIX_TESTS=OFF >/dev/null
cmake --build "$VX_BUILD/i686" -j "$jobs"
