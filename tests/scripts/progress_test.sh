#!/usr/bin/env bash
# The build's progress words (scripts/progress.sh): the count of targets a
# build needs, read from a tree's Makefile2, and the "N of M targets ready"
# lines shown for the make's lines, which go to a log.
#   progress_test.sh [built tree]    the tree's own count is checked too
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/progress.sh"

failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    echo "  expected: $3"
    echo "  found:    $2"
    failures=$((failures + 1))
  fi
}

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/CMakeFiles"
# A program and a library in lib/, a tool that needs the library, a test
# left out of "all", and a top-level target: four targets in "all".
printf '%s\n' \
  '# CMAKE generated file: DO NOT EDIT!' \
  'all: lib/all' \
  'all: tools/all' \
  'all: CMakeFiles/top.dir/all' \
  '.PHONY : all' \
  'lib/all: lib/CMakeFiles/prog.dir/all' \
  'lib/all: lib/CMakeFiles/core.dir/all' \
  'lib/CMakeFiles/core.dir/all:' \
  $'\t$(MAKE) -f lib/CMakeFiles/core.dir/build.make lib/CMakeFiles/core.dir/build' \
  'lib/CMakeFiles/prog.dir/all: lib/CMakeFiles/core.dir/all' \
  'tools/all: tools/CMakeFiles/tool.dir/all' \
  'tools/CMakeFiles/tool.dir/all: lib/CMakeFiles/core.dir/all' \
  'tests/CMakeFiles/core_test.dir/all: lib/CMakeFiles/core.dir/all' \
  'CMakeFiles/top.dir/all:' >"$tree/CMakeFiles/Makefile2"

check "every target of the tree" "$(vx_targets_needed "$tree")" 4
check "a target and what it needs" "$(vx_targets_needed "$tree" prog)" 2
check "a target outside all" "$(vx_targets_needed "$tree" core_test)" 2
check "two targets sharing a library" "$(vx_targets_needed "$tree" prog tool)" 3
check "a top-level target" "$(vx_targets_needed "$tree" top)" 1
check "a target whose name ends another's" "$(vx_targets_needed "$tree" test)" ""
check "a tree without a Makefile2" "$(vx_targets_needed "$tree/none")" ""

# Thirty targets made or up to date between a compile and a link line: the
# make lines go to the log, the counts are shown.
made=$({
  echo '[  1%] Building CXX object lib/CMakeFiles/core.dir/a.cpp.obj'
  for i in $(seq 1 30); do echo "[ $((i * 3))%] Built target t$i"; done
  echo '[100%] Linking CXX executable prog.exe'
} | vx_build_progress x86_64 30 "$tree/build.log")
check "the progress lines with their counts" "$made" "$(printf '%s\n' \
  'build: x86_64: 25 of 30 targets ready' \
  'build: x86_64: 30 of 30 targets ready')"
check "the make lines are in the log" "$(sed -n '1p;$p' "$tree/build.log")" "$(printf '%s\n' \
  '[  1%] Building CXX object lib/CMakeFiles/core.dir/a.cpp.obj' \
  '[100%] Linking CXX executable prog.exe')"
check "a build that stopped says how far it came" \
  "$(printf '[ 50%%] Built target a\nmake: *** [all] Error 2\n' | vx_build_progress i686 4 "$tree/build.log")" \
  'build: i686: 1 of 4 targets ready'
check "the log holds what the build said" "$(tail -n 1 "$tree/build.log")" 'make: *** [all] Error 2'

# Several targets asked for at once: make builds each in turn, and names the
# targets they share once for each (here the library for the program and the
# tool, 3 targets in all, as vx_targets_needed counts them).
several=$({
  printf '%s\n' '[ 40%] Built target core' '[ 80%] Built target prog'
  printf '%s\n' '[ 40%] Built target core' '[100%] Built target tool'
} | vx_build_progress x86_64 "$(vx_targets_needed "$tree" prog tool)")
check "several targets count each target once" "$several" 'build: x86_64: 3 of 3 targets ready'
# Sixty targets, all shared by two asked-for targets, pass 25 once each.
shared=$(for round in 1 2; do for i in $(seq 1 60); do echo "[ 50%] Built target t$i"; done; done |
  vx_build_progress x86_64 60)
check "shared targets pass the counts once" "$shared" "$(printf '%s\n' \
  'build: x86_64: 25 of 60 targets ready' 'build: x86_64: 50 of 60 targets ready' \
  'build: x86_64: 60 of 60 targets ready')"

# The built tree's own Makefile2 is read the same way.
if [ -n "${1:-}" ]; then
  whole=$(vx_targets_needed "$1") one=$(vx_targets_needed "$1" vx_desktop_holder)
  check "the built tree's holder needs only itself" "$one" 1
  check "the built tree has more targets than one" "$([ "${whole:-0}" -gt 1 ] && echo more)" more
fi

[ "$failures" = 0 ]
