#!/usr/bin/env bash
# Sets up, builds, and runs the product under Wine: the user interface, a
# program without a rule and the question it is asked (scripts/road.sh).
#   scripts/run.sh               the product (the default)
#   scripts/run.sh filter        the connection filter's demonstration alone
#   scripts/run.sh traffic [s]   one connection moving bytes for s seconds, for
#                                a user interface that is already running
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

mode=${1:-product}
case "$mode" in
  product | filter | traffic) ;;
  *)
    echo "usage: scripts/run.sh [product | filter | traffic [seconds]]" >&2
    exit 2
    ;;
esac

# What each mode runs, built with what it needs (the tests are built by the
# test command): the run command's steps program brings the product, the
# stand-in shell and service and the demonstration host with it.
case "$mode" in
  product) targets=(vx_ui_road) ;;
  *) targets=(FilterDemo) ;;
esac

# One numbering for the whole run: the product's road goes on from step 3.
say() { printf '\n%s\n' "$*"; }
say "1. Setting up the machine's packages and the Wine prefix."
"$VX_ROOT/scripts/setup.sh"
say "2. Building what the run needs (${targets[*]}) and the 32-bit deliverables."
"$VX_ROOT/scripts/build.sh" "${targets[@]}"

if [ "$mode" = product ]; then
  VX_RUN_STEP=3 exec "$VX_ROOT/scripts/road.sh"
fi
if [ "$mode" = traffic ]; then
  shift
  say "3. The traffic demonstration: one connection moving bytes for ${1:-120} s."
  exec "$VX_ROOT/scripts/traffic.sh" "$@"
fi
say "3. The connection filter's demonstration."
shift
exec "$VX_ROOT/scripts/filter.sh" "$@"
