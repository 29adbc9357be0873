#!/usr/bin/env bash
# The traffic demonstration on a built tree: one connection through the
# connection filter moving bytes for the given seconds (120 by default), for a
# user interface that is already running beside it.
# The demonstration sets block mode "2" (allow all) and protection on; when
# it ends, also by an interruption, both are put back exactly as they were (a
# value that was not there is deleted again), and what the filter recorded
# for the demonstration (its connection, traffic counters and application
# record) is removed, with the keys it had to make.
# It stops only what it started: the demonstration host, and the wineserver
# when none ran before.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/session.sh"

bin=${VX_BIN:-$VX_BUILD/x86_64}
demo_pid='' present='' tidy=0

traffic_end() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  if [ "$tidy" = 1 ]; then
    "$VX_WINE" "$bin/demo/FilterDemo.exe" tidy "$present" >/dev/null 2>&1 </dev/null ||
      echo "traffic: could not put the settings back or remove the demonstration's records" >&2
  fi
  vx_session_stop
  exit "$rc"
}

vx_start_wineserver
# What the tree holds now, with the two settings' types and data, for the end.
present=$("$VX_WINE" "$bin/demo/FilterDemo.exe" present 2>/dev/null </dev/null | tr -d '\r')
tidy=1
trap traffic_end EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# In the background, so that a signal ends the wait at once; the demonstration
# itself ignores the terminal's interrupt and is ended here.
"$VX_WINE" "$bin/demo/FilterDemo.exe" traffic "$@" &
demo_pid=$!
rc=0
wait "$demo_pid" || rc=$?
demo_pid=''
exit "$rc"
