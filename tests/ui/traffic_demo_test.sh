#!/usr/bin/env bash
# The traffic demonstration (scripts/traffic.sh, which `scripts/run.sh traffic`
# runs) beside a program started by hand: that program outlives it, and the
# block mode and protection it changed are put back, after a normal end and
# after an interruption. It starts from the tree the installer's keys and one
# mode change leave (a block mode and no guard state), and its own clean-up
# must leave that tree exactly as it found it. The user's tree and data
# folder are copied aside first and put back at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"

bin=${VX_BIN:?VX_BIN names the built tree}
settings='HKLM\SOFTWARE\VantrelixFirewall\Settings'
failures=0 beside_pid=''

reg_quiet() { "$VX_WINE" reg "$@" >/dev/null 2>&1 </dev/null; }
value_of() {
  "$VX_WINE" reg query "$settings" /v "$1" /reg:32 2>/dev/null </dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { print $3; exit }' || true
}
set_values() {
  reg_quiet add "$settings" /v TrafBlockMode /d "$1" /f /reg:32
  reg_quiet add "$settings" /v GuardState /d "$2" /f /reg:32
}
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1 (expected \"$3\", found \"$2\")"
    failures=$((failures + 1))
  fi
}

# The subkeys of the keys the filter records into: a run leaves them as it
# found them, also when it is interrupted (a record left there would count as
# an open connection for good).
records() {
  local key
  for key in Connections TraffData Apps; do
    "$VX_WINE" reg query "HKLM\\SOFTWARE\\VantrelixFirewall\\$key" /reg:32 2>/dev/null </dev/null | tr -d '\r' |
      grep -i '^HKEY' || true
  done
}

connections() {
  "$VX_WINE" reg query 'HKLM\SOFTWARE\VantrelixFirewall\Connections' /reg:32 2>/dev/null </dev/null | tr -d '\r' |
    grep -i '^HKEY' || true
}

road=$bin/tests/ui/vx_ui_road.exe
# The product's tree and data folder (without the tests' own keys, which
# tests running beside this one make and remove).
listing() {
  "$VX_WINE" "$road" print-product 2>/dev/null </dev/null | tr -d '\r' |
    awk '/^\[HKEY_CURRENT_USER\\/ { skip = 1 } !skip'
}
demo() { "$VX_WINE" "$bin/demo/FilterDemo.exe" "$@" 2>/dev/null </dev/null | tr -d '\r'; }

# What the test found is put back at the end whatever happens, by the
# clean-up the demonstration itself runs: the two settings exactly as they
# were (a value that was not there is deleted again), and no key or tree
# that was not there. That must give the tree the test found.
found='' had=''
test_end() {
  local rc=$? now
  [ -n "$beside_pid" ] && { kill "$beside_pid" 2>/dev/null || true; }
  if [ -n "$found" ]; then
    demo tidy "$had" >/dev/null || true
    now=$(listing)
    if [ "$now" != "$found" ]; then
      echo "FAILED: the test's clean-up left the tree changed (- found, + left):"
      diff <(printf '%s\n' "$found") <(printf '%s\n' "$now") | grep '^[<>]' | sed 's/^</  -/; s/^>/  +/' || true
      rc=1
    fi
  fi
  "$VX_WINE" "$road" restore-product >/dev/null 2>&1 </dev/null
  exit "$rc"
}
"$VX_WINE" "$road" save-product >/dev/null 2>&1 </dev/null
trap test_end EXIT
reg_quiet delete 'HKLM\SOFTWARE\VantrelixFirewall' /f /reg:32 || true
reg_quiet add "$settings" /v TrafBlockMode /d 10 /f /reg:32
had=$(demo present)
found=$(listing)

# A program started by hand beside the demonstration, in the same wineserver.
"$VX_WINE" "$bin/tests/ui/vx_ui_child.exe" sleep 600000 >/dev/null 2>&1 </dev/null &
beside_pid=$!
sleep 1

echo "A normal end after 2 s:"
set_values 3 0
had_records=$(records)
VX_BIN=$bin "$VX_ROOT/scripts/traffic.sh" 2 >/dev/null
check "block mode put back" "$(value_of TrafBlockMode)" 3
check "protection put back" "$(value_of GuardState)" 0
check "no record of the demonstration left" "$(records)" "$had_records"
check "the program beside it still runs" "$(kill -0 "$beside_pid" 2>/dev/null && echo running)" running

echo "Interrupted while it runs (60 s):"
set_values 20 0
# The connections before it starts: on a quiet machine the filter records the
# demonstration's connection before its block mode is even read back.
had_connections=$(connections)
VX_BIN=$bin "$VX_ROOT/scripts/traffic.sh" 60 >/dev/null &
demo=$!
# Until the demonstration has set its block mode (a loaded machine is slow).
for _ in $(seq 1 60); do
  [ "$(value_of TrafBlockMode)" = 2 ] && break
  sleep 0.5
done
check "the demonstration allows all while it runs" "$(value_of TrafBlockMode)" 2
# Until the filter has recorded the open connection, which the end must take away.
for _ in $(seq 1 60); do
  [ "$(connections)" != "$had_connections" ] && break
  sleep 0.5
done
check "the connection is recorded while it runs" "$([ "$(connections)" != "$had_connections" ] && echo recorded)" \
  recorded
kill -TERM "$demo"
rc=0
wait "$demo" || rc=$?
check "the demonstration ends by the signal" "$rc" 143
check "block mode put back" "$(value_of TrafBlockMode)" 20
check "protection put back" "$(value_of GuardState)" 0
check "no demonstration host left" "$(pgrep -f 'FilterDemo.exe traffic' || true)" ""
check "no record of the demonstration left" "$(records)" "$had_records"
check "the program beside it still runs" "$(kill -0 "$beside_pid" 2>/dev/null && echo running)" running

[ "$failures" = 0 ]
