#!/usr/bin/env bash
# The run command (scripts/run.sh) and its road (scripts/road.sh) without a
# person: once to the end, saying its steps numbered 1, 2, 3 ... in order and
# how it ended; then interrupted as Ctrl+C interrupts it (SIGINT to the run
# and everything it started) at several steps: while it builds, while the
# user interface starts, while the question is on the screen, and while a
# person's display shows the question and the road waits for the answer. Each
# interrupted run must end within seconds, say last that it was interrupted,
# leave nothing it started running, and leave the product's tree and data
# folder as they were.
#   road_test.sh     (VX_BIN names the built tree, VX_ROAD_OUT the road's folder)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
source "$VX_ROOT/scripts/session.sh"

bin=${VX_BIN:?VX_BIN names the built tree}
out=${VX_ROAD_OUT:?VX_ROAD_OUT names the road folder}
mkdir -p "$out"
unset DISPLAY
failures=0
# The seconds an interrupted run may take to stop what it started and put
# the tree back.
within=20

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
last_line() { grep -v '^$' "$1" | tail -n 1; }
# The product's tree and data folder (without the tests' own keys, which
# tests running beside this one make and remove).
listing() {
  "$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" print-product 2>/dev/null </dev/null | tr -d '\r' |
    awk '/^\[HKEY_CURRENT_USER\\/ { skip = 1 } !skip'
}
# The processes a run started, Wine's programs and what they started among
# them: each carries the mark the run was given in its environment. Wine's
# desktop process, started by the first program that shows a window on a
# display, stays with the wineserver (which the run ends when it started it).
marked() {
  local environ pid command
  for environ in $(grep -lzsxF "VX_TEST_RUN_MARK=$1" /proc/[0-9]*/environ); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    command=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)
    [[ $command == *'\explorer.exe /desktop'* ]] || echo "$pid $command"
  done
}
# Whether the line has come in the run's output.
said() { grep -qE "$2" "$1"; }

echo "A whole run:"
mark="road-test-$$-whole"
rc=0
VX_TEST_RUN_MARK=$mark VX_BIN=$bin VX_ROAD_OUT=$out "$VX_ROOT/scripts/road.sh" >"$out/whole.txt" 2>&1 </dev/null ||
  rc=$?
sed 's/^/  | /' "$out/whole.txt"
check "the run ends well" "$rc" 0
check "its steps are numbered in order" "$(step_numbers "$out/whole.txt")" "1 2 3 4 5 6 "
check "its last line says how it ended" "$(last_line "$out/whole.txt")" \
  "road: the run ended well; what it started is stopped and the product's tree and data folder are as they were"
check "nothing it started is left running" "$(marked "$mark")" ""

# Runs the command in a session of its own, as a background command of this
# script (which ignores SIGINT, as bash starts it), interrupts its whole
# process group as the terminal's Ctrl+C does once the moment has come (the
# function given returns 0 for the run's output so far), and checks how it
# ended ("-" for a last line that cannot be read).
#   interrupt <name> <moment> <expected last line> <command...>
interrupt() {
  local name=$1 moment=$2 last=$3
  shift 3
  local mark="road-test-$$-$name" output="$out/interrupted-$name.txt" before run rc=0 ended=0 start took
  echo "Interrupted by Ctrl+C $name:"
  before=$(listing)
  VX_TEST_RUN_MARK=$mark VX_BIN=$bin VX_ROAD_OUT=$out setsid "$@" >"$output" 2>&1 </dev/null &
  run=$!
  for _ in $(seq 1 600); do
    "$moment" "$output" && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.2
  done
  start=$(date +%s%N)
  kill -INT -- "-$run" 2>/dev/null || true
  for _ in $(seq 1 $((within * 10))); do
    kill -0 "$run" 2>/dev/null || {
      ended=1
      break
    }
    sleep 0.1
  done
  if [ "$ended" = 0 ]; then
    kill -TERM -- "-$run" 2>/dev/null || true
  fi
  wait "$run" || rc=$?
  took=$((($(date +%s%N) - start) / 1000000))
  sed 's/^/  | /' "$output"
  echo "  (it ended $((took / 1000)).$((took % 1000 / 100)) s after the interrupt)"
  check "it ends within $within s" "$([ "$ended" = 1 ] && echo ended || echo "still running")" ended
  check "it ends as an interrupted command does" "$rc" 130
  [ "$last" = - ] || check "its last line says the run was interrupted" "$(last_line "$output")" "$last"
  check "nothing it started is left running" "$(marked "$mark")" ""
  check "the product's tree and data folder are as they were" "$(listing)" "$before"
}

road_interrupted="road: the run was interrupted by Ctrl+C; what it started is stopped and the product's tree and data folder are as they were"

# Building: the run command on a build folder of its own, interrupted while
# it configures the tree (the packages and the Wine prefix are there).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; vx_session_stop' EXIT
configuring() { said "$1" '^build: configuring x86_64'; }
VX_BUILD=$scratch interrupt "while it builds" configuring \
  "run: the run was interrupted by Ctrl+C while building; what it started is stopped and the product's tree and data folder were not touched" \
  "$VX_ROOT/scripts/run.sh"
rm -rf "$scratch"

# The user interface waits three seconds, then makes its windows.
starting() {
  said "$1" '^3\. The stand-in Windows shell' || return 1
  sleep 1
}
interrupt "while the user interface starts" starting "$road_interrupted" "$VX_ROOT/scripts/road.sh"
# Its output read by a program in the same process group (as "| tee" or
# "| less" read it), which the interrupt ends too: the road's last lines
# have nowhere to go, and its clean-up must still be whole.
interrupt "while the user interface starts, read by a program that ends too" starting - \
  env --default-signal=INT bash -c '"$0" | tee' "$VX_ROOT/scripts/road.sh"

# As soon as the question shows on the road's own display, before its
# picture is taken and it is answered.
question_shown() {
  local display
  said "$1" '^4\. A program without a rule' || return 1
  display=$(sed -nE 's/.*a private Xvfb display (:[0-9]+);.*/\1/p' "$1")
  DISPLAY=$display "$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" wait-visible TfrmDialogs 60000 >/dev/null 2>&1 </dev/null
}
interrupt "while the question is on the screen" question_shown "$road_interrupted" "$VX_ROOT/scripts/road.sh"

# A person's display: the road shows the question and waits for the answer.
vx_start_xvfb
waiting_for_answer() {
  said "$1" 'Answer the question on the screen' || return 1
  "$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" wait-visible TfrmDialogs 60000 >/dev/null 2>&1 </dev/null
}
interrupt "while the road waits for the answer" waiting_for_answer "$road_interrupted" "$VX_ROOT/scripts/road.sh"
check "it says nothing of a decision, as nobody answered" \
  "$(grep -cE 'What the filter decided|the filter (allowed|blocked)' \
    "$out/interrupted-while the road waits for the answer.txt" || true)" 0

[ "$failures" = 0 ]
