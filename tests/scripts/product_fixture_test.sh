#!/usr/bin/env bash
# The fixture that compares the product's tree across the test command
# (tests/ui/product_unchanged.sh), on each kind of tree a user has (none, an
# installed one, a partial one):
# - the tests that run the product's own programs on the product's tree (the
#   provider loaded into a probe program, which marks the probe under Apps;
#   the tool's -ikeys, which makes the keys the provider writes below) leave
#   it as they found it;
# - a key left in it fails the fixture, named in the difference.
# The fixture also covers the keys the tests make for themselves: a key left
# below HKCU\Software\VantrelixTest or VantrelixTests fails it, named in the
# difference. Other tests may make and remove their own keys meanwhile, so
# only this test's keys are looked for in the output, and the whole
# difference is asked for: their keys may fill more than the lines it shows
# by default. The user's own tree and data folder are copied aside first and
# put back at the end.
#   product_fixture_test.sh <vx_ui_road.exe> <filter_tests.exe> <morvex_exe_tests.exe>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/product_tree.sh"

road=${1:?vx_ui_road.exe} filter_tests=${2:?filter_tests.exe} morvex_tests=${3:?morvex_exe_tests.exe}
fixture="$VX_ROOT/tests/ui/product_unchanged.sh"
list_file=$(mktemp) probe="vx_fixture_probe_$$" failures=0
made=()
"$VX_WINE" "$road" save-product >/dev/null 2>&1 </dev/null
finish() {
  local key
  for key in "${made[@]}"; do "$VX_WINE" "$road" delete-test-key "$key" >/dev/null 2>&1 </dev/null || true; done
  "$VX_WINE" "$road" restore-product >/dev/null 2>&1 </dev/null || true
  rm -f "$list_file" "$list_file.reg" "$list_file.log"
}
trap finish EXIT

check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1 (expected \"$3\", found \"$2\")"
    failures=$((failures + 1))
  fi
}

# A test program's cases; their output only when they fail.
run_cases() {
  local program=$1 filter=$2 rc=0
  "$VX_WINE" "$program" --gtest_filter="$filter" >"$list_file.log" 2>&1 </dev/null || rc=$?
  [ "$rc" = 0 ] || sed 's/^/  /' "$list_file.log"
  return "$rc"
}

for ((i = 0; i < ${#user_trees[@]}; i += 2)); do
  name=${user_trees[i]} holds=${user_trees[i + 1]}
  make_tree "$holds"
  "$fixture" before "$list_file" "$road" >/dev/null
  before=$(product_part <"$list_file")
  made_tree=yes
  grep -q '^no registry tree' <<<"$before" && made_tree=no
  check "$name could be made" "$made_tree" "$([ "$holds" = - ] && echo no || echo yes)"

  rc=0
  run_cases "$filter_tests" 'ProcessExit.*' || rc=$?
  check "$name: the provider's probe passes" "$rc" 0
  rc=0
  run_cases "$morvex_tests" 'MorvexExeTest.CreatesTheKeys*' || rc=$?
  check "$name: the tool's -ikeys passes" "$rc" 0
  after=$(listing)
  if [ "$after" = "$before" ]; then
    echo "ok: $name is left as it was"
  else
    echo "FAILED: $name is left changed (- before, + after):"
    listing_difference "$before" "$after"
    failures=$((failures + 1))
  fi

  # What the provider's probe left before: its program marked under Apps.
  "$VX_WINE" reg add "$tree\\Apps\\$probe" /v start /d 1 /f /reg:32 >/dev/null 2>&1 </dev/null
  rc=0
  out=$(VX_DIFFERENCE_LINES=0 "$fixture" after "$list_file" "$road") || rc=$?
  check "$name: a key left in it fails the fixture" "$rc" 1
  check "$name: the difference names it" \
    "$(grep -cF "+ [SOFTWARE\\VantrelixFirewall\\Apps\\$probe]" <<<"$out" || true)" 1
done

"$fixture" before "$list_file" "$road" >/dev/null
# Other tests' keys, made meanwhile: more than the lines shown by default, as
# when the whole suite runs beside this test.
noise="Software\\VantrelixTests\\vx_fixture_noise_$$"
made+=("$noise")
{
  printf 'Windows Registry Editor Version 5.00\r\n'
  for i in $(seq 1 260); do printf '\r\n[HKEY_CURRENT_USER\\%s\\k%03d]\r\n"v"="%d"\r\n' "$noise" "$i" "$i"; done
} >"$list_file.reg"
"$VX_WINE" reg import "Z:${list_file//\//\\}.reg" >/dev/null 2>&1 </dev/null
for root in VantrelixTest VantrelixTests; do
  key="Software\\$root\\$probe"
  made+=("$key")
  "$VX_WINE" reg add "HKCU\\$key" /v left /d behind /f >/dev/null 2>&1 </dev/null
  rc=0
  out=$(VX_DIFFERENCE_LINES=0 "$fixture" after "$list_file" "$road") || rc=$?
  check "a key left below $root fails the fixture" "$rc" 1
  check "the difference names it" "$(grep -cF "+ [HKEY_CURRENT_USER\\$key]" <<<"$out" || true)" 1
  "$VX_WINE" "$road" delete-test-key "$key" >/dev/null 2>&1 </dev/null
  out=$(VX_DIFFERENCE_LINES=0 "$fixture" after "$list_file" "$road") || true
  check "once it is removed it is not named" "$(grep -c "$probe" <<<"$out" || true)" 0
done

[ "$failures" = 0 ]
