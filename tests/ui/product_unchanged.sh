#!/usr/bin/env bash
# The product's registry tree and data folder, and the tests' own scratch
# keys (HKCU\Software\VantrelixTest and VantrelixTests), across the whole test
# command: "before" lists them ahead of every test, "after" lists them once
# all tests have run and fails, showing the difference, when a test left them
# changed.
# CTest runs both as the set-up and clean-up of a fixture every test needs.
#   product_unchanged.sh before|after <listing file> <vx_ui_road.exe>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"

step=${1:?before or after} listing=${2:?the listing file} road=${3:?vx_ui_road.exe}

list() { "$VX_WINE" "$road" print-product 2>/dev/null </dev/null | tr -d '\r'; }

case "$step" in
  before)
    list >"$listing"
    echo "the product's tree and data folder and the tests' keys before the tests: $(wc -l <"$listing") lines in $listing"
    ;;
  after)
    [ -f "$listing" ] || { echo "no listing from before the tests: $listing"; exit 1; }
    now=$(list)
    if [ "$now" = "$(cat "$listing")" ]; then
      echo "the product's tree and data folder and the tests' keys are as the tests found them"
      exit 0
    fi
    echo "FAILED: the tests left the product's tree, its data folder or their own keys changed (- before, + after):"
    diff <(cat "$listing") <(printf '%s\n' "$now") | grep '^[<>]' | sed 's/^</-/; s/^>/+/' | head -200
    exit 1
    ;;
  *)
    echo "usage: product_unchanged.sh before|after <listing file> <vx_ui_road.exe>" >&2
    exit 2
    ;;
esac
