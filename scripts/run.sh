#!/usr/bin/env bash
# Sets up, builds, and runs the product under Wine: the user interface, a
# program without a rule and the question it is asked (scripts/road.sh).
#   scripts/run.sh               the product (the default)
#   scripts/run.sh filter        the connection filter's demonstration alone
#   scripts/run.sh traffic [s]   one connection moving bytes for s seconds, for
#                                a user interface that is already running
# The build shows its progress lines; the compiler's own lines are in each
# architecture's build.log, shown when the build fails. The last line says how
# the run ended, also when Ctrl+C interrupts it at any step.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/session.sh"
vx_interruptible "$@"
trap - EXIT

mode=${1:-product}
case "$mode" in
  product | filter | traffic) ;;
  *)
    echo "usage: scripts/run.sh [product | filter | traffic [seconds]]" >&2
    exit 2
    ;;
esac

# What each mode runs, built with what it needs (the tests are built by the
# test command): the run command's steps program brings the product, the
# stand-in shell and service and the demonstration host with it.
case "$mode" in
  product) targets=(vx_ui_road) ;;
  *) targets=(FilterDemo) ;;
esac

# Setting up and building run in a process group of their own (vx_run), so
# that an interruption reaches this script, which ends the whole group (the
# compilers, or Wine's first start of the prefix) and says so.
doing='' interrupted=''
run_end() {
  local rc=$?
  trap - EXIT
  # As the road's clean-up: not cut short by a second interruption or by a
  # reader of the output that has ended.
  trap '' INT TERM HUP PIPE
  set +e
  if [ -n "${VX_WAITING:-}" ]; then
    kill -TERM -- "-$VX_WAITING" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 -- "-$VX_WAITING" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$VX_WAITING" 2>/dev/null || true
    wait "$VX_WAITING" 2>/dev/null || true
  fi
  local untouched="the product's tree and data folder were not touched"
  if [ -n "$interrupted" ]; then
    echo "run: the run was interrupted by $interrupted while $doing; what it started is stopped and $untouched"
  elif [ "$rc" != 0 ]; then
    echo "run: the run failed while $doing; $untouched"
  fi
  exit "$rc"
}
trap run_end EXIT
trap 'interrupted=Ctrl+C; exit 130' INT
trap 'interrupted=SIGTERM; exit 143' TERM
trap 'interrupted="a hang-up"; exit 129' HUP

# One numbering for the whole run: the product's road goes on from step 3.
say() { printf '\n%s\n' "$*"; }
say "1. Setting up the machine's packages and the Wine prefix."
doing="setting up"
vx_run "$VX_ROOT/scripts/setup.sh"
say "2. Building what the run needs (${targets[*]}) and the 32-bit deliverables."
doing="building"
vx_run "$VX_ROOT/scripts/build.sh" "${targets[@]}"

# The steps below end the run with their own last line.
doing="starting the demonstration"
if [ "$mode" = product ]; then
  VX_RUN_STEP=3 exec "$VX_ROOT/scripts/road.sh"
fi
if [ "$mode" = traffic ]; then
  shift
  say "3. The traffic demonstration: one connection moving bytes for ${1:-120} s."
  exec "$VX_ROOT/scripts/traffic.sh" "$@"
fi
say "3. The connection filter's demonstration."
shift
exec "$VX_ROOT/scripts/filter.sh" "$@"
