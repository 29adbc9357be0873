#!/usr/bin/env bash
# The fixture that compares the product's tree across the test command
# (tests/ui/product_unchanged.sh) also covers the keys the tests make for
# themselves: a key left below HKCU\Software\VantrelixTest or VantrelixTests
# fails it, named in the difference. Other tests may make and remove their
# own keys meanwhile, so only this test's keys are looked for in the output.
#   product_fixture_test.sh <vx_ui_road.exe>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"

road=${1:?vx_ui_road.exe}
fixture="$VX_ROOT/tests/ui/product_unchanged.sh"
listing=$(mktemp) probe="vx_fixture_probe_$$" failures=0
made=()
finish() {
  local key
  for key in "${made[@]}"; do "$VX_WINE" "$road" delete-test-key "$key" >/dev/null 2>&1 </dev/null || true; done
  rm -f "$listing"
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

"$fixture" before "$listing" "$road" >/dev/null
for root in VantrelixTest VantrelixTests; do
  key="Software\\$root\\$probe"
  made+=("$key")
  "$VX_WINE" reg add "HKCU\\$key" /v left /d behind /f >/dev/null 2>&1 </dev/null
  rc=0
  out=$("$fixture" after "$listing" "$road") || rc=$?
  check "a key left below $root fails the fixture" "$rc" 1
  check "the difference names it" "$(grep -cF "+ [HKEY_CURRENT_USER\\$key]" <<<"$out" || true)" 1
  "$VX_WINE" "$road" delete-test-key "$key" >/dev/null 2>&1 </dev/null
  out=$("$fixture" after "$listing" "$road") || true
  check "once it is removed it is not named" "$(grep -c "$probe" <<<"$out" || true)" 0
done

[ "$failures" = 0 ]
