#!/usr/bin/env bash
# Builds the x86_64 tree (with tests) and the i686 deliverables, saying what
# it does at each step, with the build's own progress lines (a tree that is
# up to date shows a count of its targets instead of one line each).
#   scripts/build.sh                 everything
#   scripts/build.sh <target>...     only those targets (and what they need) of
#                                    the x86_64 tree, and the i686 tree whole
# A tree is configured only the first time: afterwards the build itself runs
# CMake again when a CMakeLists.txt or a folder it globs changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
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

# The make lines as they come, except that "Built target" lines (one per
# target, most of them on a tree that is up to date) become a count every 25
# targets and at the end. Read line by line: the progress shows as it comes.
progress() {
  local arch=$1 ready=0 line
  local built='^\[ *[0-9]+%\] Built target '
  while IFS= read -r line; do
    if [[ $line =~ $built ]]; then
      ready=$((ready + 1))
      if [ $((ready % 25)) = 0 ]; then echo "build: $arch: $ready targets ready"; fi
    else
      printf '%s\n' "$line"
    fi
  done
  echo "build: $arch: $ready targets ready"
}

build() {
  local arch=$1 what=$2
  shift 2
  local args=()
  for target in "$@"; do args+=(--target "$target"); done
  say "building $arch ($what) with $jobs jobs"
  local start=$SECONDS
  cmake --build "$VX_BUILD/$arch" -j "$jobs" "${args[@]}" 2>&1 | progress "$arch"
  say "$arch done in $((SECONDS - start)) s"
}

configure x86_64 ON
if [ $# -gt 0 ]; then
  build x86_64 "$*" "$@"
else
  build x86_64 "the deliverables and the tests"
fi
configure i686 OFF
build i686 "the deliverables"
