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
# when none ran before.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/session.sh"

bin=${VX_BIN:-$VX_BUILD/x86_64}
demo_pid='' present='' tidy=0

demo_end() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  if [ "$tidy" = 1 ]; then
    "$VX_WINE" "$bin/demo/FilterDemo.exe" tidy "$present" >/dev/null 2>&1 </dev/null ||
      echo "demonstration: could not put the registry tree back as it was" >&2
  fi
  vx_session_stop
  exit "$rc"
}

vx_start_wineserver
# What the tree holds now, in the demonstration's own words, for the end.
present=$("$VX_WINE" "$bin/demo/FilterDemo.exe" present 2>/dev/null </dev/null | tr -d '\r')
tidy=1
trap demo_end EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# In the background, so that a signal ends the wait at once; the demonstration
# itself ignores the terminal's interrupt and is ended here.
"$VX_WINE" "$bin/demo/FilterDemo.exe" "$@" &
demo_pid=$!
rc=0
wait "$demo_pid" || rc=$?
demo_pid=''
exit "$rc"
