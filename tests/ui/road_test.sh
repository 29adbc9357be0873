#!/usr/bin/env bash
# The run command's road (scripts/road.sh) without a display, twice: once to
# the end, saying its steps numbered 1, 2, 3 ... in order, and once
# interrupted as Ctrl+C interrupts it (SIGINT to the road and everything it
# started) while the question waits: that run ends by saying it was
# interrupted, and leaves the product's tree and data folder as they were.
#   road_test.sh     (VX_BIN names the built tree, VX_ROAD_OUT the road's folder)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"

bin=${VX_BIN:?VX_BIN names the built tree}
out=${VX_ROAD_OUT:?VX_ROAD_OUT names the road folder}
mkdir -p "$out"
unset DISPLAY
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
# The numbers of the numbered lines, in the order they came.
step_numbers() { grep -E '^[0-9]+\. ' "$1" | sed -E 's/^([0-9]+)\..*/\1/' | tr '\n' ' ' || true; }
# The product's tree and data folder (without the tests' own keys, which
# tests running beside this one make and remove).
listing() {
  "$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" print-product 2>/dev/null </dev/null | tr -d '\r' |
    awk '/^\[HKEY_CURRENT_USER\\/ { skip = 1 } !skip'
}

echo "A whole run:"
rc=0
VX_BIN=$bin VX_ROAD_OUT=$out "$VX_ROOT/scripts/road.sh" >"$out/whole.txt" 2>&1 </dev/null || rc=$?
sed 's/^/  | /' "$out/whole.txt"
check "the run ends well" "$rc" 0
check "its steps are numbered in order" "$(step_numbers "$out/whole.txt")" "1 2 3 4 5 6 "

echo "Interrupted by Ctrl+C while the question waits:"
before=$(listing)
# A job of its own, so that the interrupt reaches the road's whole process
# group as the terminal's does (and is not ignored, as it is for a
# background command of a script).
set -m
VX_BIN=$bin VX_ROAD_OUT=$out "$VX_ROOT/scripts/road.sh" >"$out/interrupted.txt" 2>&1 </dev/null &
road=$!
set +m
for _ in $(seq 1 600); do
  grep -qE '^[0-9]+\. A program without a rule' "$out/interrupted.txt" && break
  kill -0 "$road" 2>/dev/null || break
  sleep 0.5
done
kill -INT -- "-$road" 2>/dev/null || true
rc=0
wait "$road" || rc=$?
sed 's/^/  | /' "$out/interrupted.txt"
check "it ends as an interrupted command does" "$rc" 130
check "its last line says the run was interrupted" "$(grep -v '^$' "$out/interrupted.txt" | tail -n 1)" \
  "road: the run was interrupted by Ctrl+C; what it started is stopped and the product's tree is as it was"
check "it says nothing of a decision" "$(grep -cE 'the filter (allowed|blocked|did not|decided)' "$out/interrupted.txt" || true)" 0
check "the product's tree and data folder are as they were" "$(listing)" "$before"

[ "$failures" = 0 ]
