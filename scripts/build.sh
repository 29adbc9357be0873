#!/usr/bin/env bash
# Builds the x86_64 tree (with tests) and the i686 deliverables, saying what
# it does at each step, with the build's progress as "N of M targets ready"
# for each architecture. The compiler's lines go to the tree's build.log,
# shown when the build fails.
#   scripts/build.sh                 everything
#   scripts/build.sh <target>...     only those targets (and what they need) of
#                                    the x86_64 tree, and the i686 tree whole
# A tree is configured only the first time: afterwards the build itself runs
# CMake again when a CMakeLists.txt or a folder it globs changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/progress.sh"
jobs=$(nproc)

say() { echo "build: $*"; }

configure() {
  local arch=$1 tests=$2 dir=$VX_BUILD/$1
  if [ -f "$dir/CMakeCache.txt" ] && [ -f "$dir/Makefile" ]; then return 0; fi
  say "configuring $arch (first time)"
  mkdir -p "$dir"
  if ! cmake -S "$VX_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$VX_ROOT/cmake/mingw-$arch.cmake" -DVANTRELIX_TESTS="$tests" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    say "configuring $arch failed (the output above is in $dir/configure.log)" >&2
    return 1
  fi
}

build() {
  local arch=$1 what=$2
  shift 2
  local args=()
  for target in "$@"; do args+=(--target "$target"); done
  local total log=$VX_BUILD/$arch/build.log
  total=$(vx_targets_needed "$VX_BUILD/$arch" "$@")
  say "building $arch ($what${total:+, $total targets}) with $jobs jobs"
  local start=$SECONDS
  if ! cmake --build "$VX_BUILD/$arch" -j "$jobs" "${args[@]}" 2>&1 | vx_build_progress "$arch" "$total" "$log"; then
    cat "$log" >&2
    say "building $arch failed (the output above is in $log)" >&2
    return 1
  fi
  say "$arch done in $((SECONDS - start)) s (the compiler's lines are in $log)"
}

configure x86_64 ON
if [ $# -gt 0 ]; then
  build x86_64 "$*" "$@"
else
  build x86_64 "the deliverables and the tests"
fi
configure i686 OFF
build i686 "the deliverables"
