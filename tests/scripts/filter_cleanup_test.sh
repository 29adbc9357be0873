#!/usr/bin/env bash
# The filter's own demonstration (scripts/filter.sh, which `scripts/run.sh
# filter` runs) on every kind of tree and data folder a user may have: no tree
# at all; a user's own settings, rules (one for the demonstration program
# itself and one for the address it connects to), question, connections,
# events, counters and journal; the installer's keys with some values absent;
# settings of other types than the program writes. After a run, after a run
# interrupted by Ctrl+C, and after the put-back of a run that ended when its
# process id went to another program, the tree and the data folder must be
# exactly as they were, and a program that ran beside it (in the same
# wineserver) still runs. The user's own tree and data folder are copied aside first and put
# back at the end.
#   filter_cleanup_test.sh <vx_ui_road.exe>      (VX_BIN names the built tree)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/product_tree.sh"

bin=${VX_BIN:?VX_BIN names the built tree}
road=${1:?vx_ui_road.exe}
failures=0 beside_pid=''
log=$(mktemp)

"$VX_WINE" "$road" save-product >/dev/null 2>&1 </dev/null
test_end() {
  local rc=$?
  [ -n "$beside_pid" ] && { kill "$beside_pid" 2>/dev/null || true; }
  "$VX_WINE" "$road" restore-product >/dev/null 2>&1 </dev/null
  rm -f "$log"
  exit "$rc"
}
trap test_end EXIT

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The demonstration program's application key (the digest of its path in
# lower case) and the key of the address rule it sets, as the filter names them.
upper_md5() { printf '%s' "$1" | md5sum | awk '{ print toupper($1) }'; }
exe_path=$("$VX_WINE" winepath -w "$bin/demo/FilterDemo.exe" 2>/dev/null </dev/null | tr -d '\r')
own=$(upper_md5 "${exe_path,,}")
address=$(upper_md5 '127.0.0.2:0')
mail='C:\\Program Files\\Mail Reader\\mailreader.exe'
demo_path=${exe_path//\\/\\\\}
other=0123456789ABCDEF0123456789ABCDEF
data=$("$VX_WINE" winepath -u 'C:\users\Public\Documents' 2>/dev/null </dev/null | tr -d '\r')/VantrelixFirewall

# A user's tree: their settings beside the two the run sets, rules, a
# question, the records the filter and the interface keep (some of the
# demonstration program's own from an earlier run among them), values of
# other types and names that are not plain words.
users_tree="[Settings]
\"TrafBlockMode\"=\"10\"
\"GuardState\"=\"0\"
\"lang\"=\"ru\"
[Rules\\$other]
\"path\"=\"$mail\"
\"enable\"=\"1\"
\"ptype\"=dword:00000000
[Rules\\$own]
\"path\"=\"$demo_path\"
\"enable\"=\"2\"
\"a note: kept as it is\"=hex:00,01,fe,ff
[Rules\\$own\\below the rule]
\"kept\"=\"yes\"
[Rules\\$address]
\"ptype\"=dword:00000001
\"ip\"=\"127.0.0.2\"
\"port\"=dword:00000000
\"enable\"=\"1\"
[Rules_once]
[Rules_old\\$own]
\"path\"=\"$demo_path\"
\"ip\"=\"127.0.0.2\"
\"port\"=dword:00000050
\"accept\"=\"0\"
\"protocol\"=dword:00000006
[Apps\\$own]
\"start\"=\"0\"
[Connections\\${other}_1234]
\"path\"=\"$mail\"
\"55_127.0.0.3\"=\"Outgoing_Plain_1_6_1_127.0.0.3_25_1000_1700000000\"
[Connections\\${own}_4242]
\"path\"=\"$demo_path\"
[Events\\1700000000_${other}_1234_55]
\"path\"=\"$mail\"
\"block\"=\"Outgoing_Plain_1_6_1_127.0.0.3_25_1000_1700000000\"
[Events\\1700000001_${own}_4242_77]
\"path\"=\"$demo_path\"
\"block\"=\"Outgoing_Plain_1_6_1_127.0.0.2_80_1000_1700000001\"
[TraffData\\$own]
\"path\"=\"$demo_path\"
\"sendbytes\"=dword:00001000
\"recvbytes\"=dword:00000800
[Update]
\"updatestage\"=\"0\""

# The installer's keys and one mode change.
installers_keys='[Settings]
"TrafBlockMode"="10"
[Rules]
[Rules_once]
[Rules_old]
[Apps]
[Connections]
[Events]
[TraffData]'

# Each case: its name, its keys and values as a registry file holds them
# (keys named below the tree, "-" for no tree at all), and what the data
# folder holds ("-" for no folder, "empty", or "journal").
cases=(
  "no tree and no data folder" "-" "-"
  "a user's own tree and journal" "$users_tree" journal
  "the installer's keys with the block mode alone" "$installers_keys" empty
  "settings alone, without either value the run sets" $'[Settings]\n"lang"="en"' "-"
  "a block mode stored as a number, an empty guard state and no Events key" \
  $'[Settings]\n"TrafBlockMode"=dword:00000003\n"GuardState"=""\n[Rules]\n[Connections]' journal
)

prepare() {
  local holds=$1 files=$2
  make_tree "$holds"
  rm -rf "$data"
  if [ "$files" != - ]; then mkdir -p "$data"; fi
  if [ "$files" = journal ]; then
    printf '[01.02 10:00:00] 1700000000 %s blocked 127.0.0.3:25\r\n' "$mail" >"$data/events.log"
    printf '[01.02 10:00:01] Ruv err a line of the user interface\r\n' >"$data/Error.log"
  fi
}

# Whether the prepared tree and folder are what the listing shows, so that a
# case that could not be made is not taken for a clean run.
prepared() {
  local name=$1 holds=$2 files=$3 listed=$4
  if [ "$holds" != - ] && grep -q '^no registry tree' <<<"$listed"; then
    fail "$name: the tree could not be made"
    return 1
  fi
  if [ "$holds" = "$users_tree" ] && ! grep -qF "\\Rules\\$own\\below the rule]" <<<"$listed"; then
    fail "$name: the user's tree could not be made"
    return 1
  fi
  if [ "$files" = journal ] && ! grep -q '^  events.log ' <<<"$listed"; then
    fail "$name: the journal could not be made in $data"
    return 1
  fi
  return 0
}

compare() {
  local name=$1 before=$2 after=$3
  if [ "$after" = "$before" ]; then
    echo "ok: $name"
  else
    fail "$name: the run left the tree or the data folder changed (- before, + after):"
    listing_difference "$before" "$after"
  fi
}

# A program started by hand beside the demonstration, in the same wineserver:
# it says its process id and waits.
beside_said=$(mktemp)
"$VX_WINE" "$road" linger 600000 >"$beside_said" 2>/dev/null </dev/null &
beside_pid=$!
beside_runs() {
  if kill -0 "$beside_pid" 2>/dev/null; then echo runs; else echo ended; fi
}
for _ in $(seq 1 100); do
  [ -s "$beside_said" ] && break
  sleep 0.1
done
beside_windows_pid=$(tr -d '\r\n' <"$beside_said")
rm -f "$beside_said"

for ((i = 0; i < ${#cases[@]}; i += 3)); do
  name=${cases[i]} holds=${cases[i + 1]} files=${cases[i + 2]}
  prepare "$holds" "$files"
  before=$(listing)
  prepared "$name" "$holds" "$files" "$before" || continue
  rc=0
  VX_BIN=$bin "$VX_ROOT/scripts/filter.sh" >"$log" 2>&1 || rc=$?
  after=$(listing)
  if [ "$rc" != 0 ]; then
    fail "$name: the demonstration ended with $rc:"
    sed 's/^/  /' "$log"
    continue
  fi
  # What the demonstration shows: the run went through every block mode.
  if ! grep -q 'asked again, the user allows after 0.3 s .* -> allowed' "$log"; then
    fail "$name: the demonstration did not get to its end:"
    sed 's/^/  /' "$log"
  fi
  if ! grep -q "this program's key is $own" "$log"; then
    fail "$name: the demonstration program's key is not $own (the test's cases would not be its records)"
  fi
  compare "$name" "$before" "$after"
done

# The demonstration program started by hand, without the script, puts back
# what it changed itself when it ends.
name="the demonstration program alone on a user's own tree and journal"
prepare "$users_tree" journal
before=$(listing)
if prepared "$name" "$users_tree" journal "$before"; then
  rc=0
  "$VX_WINE" "$bin/demo/FilterDemo.exe" >"$log" 2>&1 </dev/null || rc=$?
  after=$(listing)
  if [ "$rc" = 0 ]; then
    compare "$name" "$before" "$after"
  else
    fail "$name: the demonstration ended with $rc:"
    sed 's/^/  /' "$log"
  fi
fi

# The put-back after a run that was ended from outside, once the process id
# it had is another program's (the system hands an ended process's id to the
# next one at once, here the one beside): what the run recorded under that id
# goes, and its counters are put back, as after any ended run.
name="the put-back after an ended run whose process id another program has now"
prepare "$users_tree" journal
before=$(listing)
if prepared "$name" "$users_tree" journal "$before" && [ -n "$beside_windows_pid" ]; then
  present=$("$VX_WINE" "$bin/demo/FilterDemo.exe" present 2>/dev/null </dev/null | tr -d '\r')
  add_to_tree "[Connections\\${own}_$beside_windows_pid]
\"path\"=\"$demo_path\"
[Events\\9999999999_${own}_${beside_windows_pid}_9]
\"path\"=\"$demo_path\"
[TraffData\\$own]
\"sendbytes\"=dword:00099999
[Apps\\$own]
\"start\"=\"1\""
  rc=0
  "$VX_WINE" "$bin/demo/FilterDemo.exe" tidy "$present" >"$log" 2>&1 </dev/null || rc=$?
  [ "$rc" = 0 ] || { fail "$name: the put-back ended with $rc:"; sed 's/^/  /' "$log"; }
  compare "$name" "$before" "$(listing)"
elif [ -z "$beside_windows_pid" ]; then
  fail "$name: the program beside did not say its process id"
fi

# The events of the demonstration program (the user's tree holds one).
own_events() {
  "$VX_WINE" reg query "$tree\\Events" /reg:32 2>/dev/null </dev/null | grep -c "_${own}_" || true
}

# Ctrl+C while the demonstration runs: the terminal interrupts the whole
# process group, the script and what it started.
name="interrupted by Ctrl+C on a user's own tree and journal"
prepare "$users_tree" journal
before=$(listing)
if prepared "$name" "$users_tree" journal "$before"; then
  set -m
  VX_BIN=$bin "$VX_ROOT/scripts/filter.sh" >"$log" 2>&1 &
  run=$!
  set +m
  # Until the filter has recorded an event for the demonstration (its output
  # waits in its buffer until it ends).
  for _ in $(seq 1 300); do
    [ "$(own_events)" -gt 1 ] && break
    sleep 0.1
  done
  [ "$(own_events)" -gt 1 ] || fail "$name: the filter recorded no event for the demonstration"
  kill -INT -- "-$run" 2>/dev/null || true
  rc=0
  wait "$run" || rc=$?
  after=$(listing)
  # Any other end means the run was over before the interruption came.
  [ "$rc" = 130 ] || fail "$name: the run ended with $rc, not by the interruption (130)"
  host=$(pgrep -f -- "$bin/demo/FilterDemo.exe" || true)
  [ -z "$host" ] || fail "$name: a demonstration host is left: $host"
  compare "$name" "$before" "$after"
fi

[ "$(beside_runs)" = runs ] || fail "the program beside the demonstrations was ended"
[ "$failures" = 0 ]
