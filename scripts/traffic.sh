#!/usr/bin/env bash
# The traffic demonstration on a built tree: one connection through the
# connection filter moving bytes for the given seconds (120 by default), for a
# user interface that is already running beside it.
# The demonstration sets block mode "2" (allow all) and protection on; both
# are put back as they were when it ends, also when it is interrupted, and
# what the filter recorded for the demonstration (its connection, traffic
# counters and application record) is removed, with the keys it had to make.
# It stops only what it started: the demonstration host, and the wineserver
# when none ran before.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/session.sh"

bin=${VX_BIN:-$VX_BUILD/x86_64}
settings='HKLM\SOFTWARE\VantrelixFirewall\Settings'
names=(TrafBlockMode GuardState)
declare -A saved_type saved_data
demo_pid='' present='' tidy=0

# "type data" of a value in the 32-bit view; fails when the value is missing.
read_value() {
  local line
  line=$("$VX_WINE" reg query "$settings" /v "$1" /reg:32 2>/dev/null </dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+/, ""); print; exit }') || return 1
  [ -n "$line" ] || return 1
  printf '%s' "$line"
}

save_settings() {
  local name line
  for name in "${names[@]}"; do
    if line=$(read_value "$name"); then
      saved_type[$name]=${line%%    *}
      saved_data[$name]=''
      if [ "${line#*    }" != "$line" ]; then saved_data[$name]=${line#*    }; fi
    else
      saved_type[$name]=''
    fi
  done
}

restore_settings() {
  local name
  for name in "${names[@]}"; do
    if [ -n "${saved_type[$name]:-}" ]; then
      "$VX_WINE" reg add "$settings" /v "$name" /t "${saved_type[$name]}" /d "${saved_data[$name]}" /f /reg:32 \
        >/dev/null 2>&1 </dev/null || echo "traffic: could not put back $name" >&2
    else
      "$VX_WINE" reg delete "$settings" /v "$name" /f /reg:32 >/dev/null 2>&1 </dev/null || true
    fi
  done
}

traffic_end() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  restore_settings
  if [ "$tidy" = 1 ]; then
    "$VX_WINE" "$bin/demo/FilterDemo.exe" tidy "$present" >/dev/null 2>&1 </dev/null ||
      echo "traffic: could not remove the demonstration's records" >&2
  fi
  vx_session_stop
  exit "$rc"
}

vx_start_wineserver
save_settings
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
