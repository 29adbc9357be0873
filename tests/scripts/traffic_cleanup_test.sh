#!/usr/bin/env bash
# The traffic demonstration's clean-up (scripts/traffic.sh; the traffic
# demonstration test ends with the same clean-up) on every kind of tree a
# user may have: with and without the tree, the Settings key and each of the
# two settings the demonstration changes, and settings of other types than
# the program writes. After a run the tree must be exactly as it was: a value
# that was not there is deleted, not written empty. The user's own tree and
# data folder are copied aside first and put back at the end.
#   traffic_cleanup_test.sh <vx_ui_road.exe>      (VX_BIN names the built tree)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/product_tree.sh"

bin=${VX_BIN:?VX_BIN names the built tree}
road=${1:?vx_ui_road.exe}
failures=0

"$VX_WINE" "$road" save-product >/dev/null 2>&1 </dev/null
test_end() {
  "$VX_WINE" "$road" restore-product >/dev/null 2>&1 </dev/null
}
trap test_end EXIT

# Each tree: its name, then its keys and values as a registry file holds
# them, keys named below the tree ("-" for no tree at all).
trees=(
  "no tree" "-"
  "the tree without Settings" "[Rules]"
  "Settings without either value" "[Settings]"
  "the block mode alone (the installer's keys and one mode change)" $'[Settings]\n"TrafBlockMode"="10"'
  "the guard state alone" $'[Settings]\n"GuardState"="0"'
  "both, beside a value the run leaves alone" $'[Settings]\n"TrafBlockMode"="20"\n"GuardState"="0"\n"lang"="ru"'
  "a block mode stored as a number and an empty guard state" $'[Settings]\n"TrafBlockMode"=dword:00000003\n"GuardState"=""'
)

for ((i = 0; i < ${#trees[@]}; i += 2)); do
  name=${trees[i]} holds=${trees[i + 1]}
  make_tree "$holds"
  before=$(listing)
  if [ "$holds" != - ] && grep -q '^no registry tree' <<<"$before"; then
    echo "FAILED: $name: the tree could not be made"
    failures=$((failures + 1))
    continue
  fi
  rc=0
  VX_BIN=$bin "$VX_ROOT/scripts/traffic.sh" 1 >/dev/null 2>&1 || rc=$?
  after=$(listing)
  if [ "$rc" != 0 ]; then
    echo "FAILED: $name: the demonstration ended with $rc"
    failures=$((failures + 1))
  elif [ "$after" = "$before" ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name: the run left the tree changed (- before, + after):"
    listing_difference "$before" "$after"
    failures=$((failures + 1))
  fi
done

[ "$failures" = 0 ]
