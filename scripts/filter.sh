#!/usr/bin/env bash
# The connection filter's demonstration on a built tree: FilterDemo.exe with
# the given arguments (none for the filter's own demonstration, "traffic [s]"
# for one connection moving bytes, which scripts/traffic.sh runs).
# What the demonstration changes in the product's registry tree is put back
# exactly as it was when it ends, also by an interruption (Ctrl+C): the block
# mode and guard state with their types (a value that was not there is
# deleted again), its own program's rules, question, start and counters and
# the address rule it sets, the connections and events the filter recorded
# for it, and the keys and the tree it had to make. The records the user had
# are kept. The filter writes nothing in the data folder (its logging is off
# in every build).
# It stops only what it started: the demonstration host, and the wineserver
# when none ran before. Its last line says how it ended.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/session.sh"
vx_interruptible "$@"

bin=${VX_BIN:-$VX_BUILD/x86_64}
demo_pid='' present='' tidy=0 interrupted='' doing=''
words=$(mktemp) errors=$(mktemp)

# Ends with one line that says how the run ended and whether the tree is as
# it was.
demo_end() {
  local rc=$? tree="the product's tree is as it was"
  trap - EXIT
  # The clean-up must not be cut short by a second interruption, nor by a
  # reader of the output that has ended.
  trap '' INT TERM HUP PIPE
  set +e
  # The demonstration, or what the script was waiting for.
  for pid in "$demo_pid" "${VX_WAITING:-}"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$tidy" = 1 ]; then
    vx_start "$VX_WINE" "$bin/demo/FilterDemo.exe" tidy "$present" >/dev/null 2>&1 </dev/null
    wait "$VX_STARTED" || tree="the product's tree could not be put back as it was"
  fi
  vx_session_stop
  if [ -n "$interrupted" ]; then
    echo "demonstration: interrupted by $interrupted; $tree"
  elif [ "$rc" = 0 ]; then
    echo "demonstration: ended well; $tree"
  else
    # What the step wrote where the run does not show it.
    [ -s "$errors" ] && tr -d '\r' <"$errors"
    echo "demonstration: failed while $doing (exit code $rc); $tree"
  fi
  rm -f "$words" "$errors"
  exit "$rc"
}
trap demo_end EXIT
trap 'interrupted=Ctrl+C; exit 130' INT
trap 'interrupted=SIGTERM; exit 143' TERM
trap 'interrupted="a hang-up"; exit 129' HUP

doing="starting the wineserver (see $VX_BUILD/wineserver.log and wine-services.log)"
vx_start_wineserver
# What the tree holds now, in the demonstration's own words, for the end.
doing="reading the product's tree"
vx_start "$VX_WINE" "$bin/demo/FilterDemo.exe" present >"$words" 2>"$errors" </dev/null
vx_wait "$VX_STARTED"
: >"$errors"
present=$(tr -d '\r' <"$words")
tidy=1

# In a session of its own, so that the terminal's interrupt reaches only this
# script, which ends the demonstration and puts the tree back.
doing="running the demonstration"
vx_start "$VX_WINE" "$bin/demo/FilterDemo.exe" "$@"
demo_pid=$VX_STARTED
rc=0
vx_wait "$demo_pid" || rc=$?
demo_pid=''
exit "$rc"
