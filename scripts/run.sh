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

"$VX_ROOT/scripts/setup.sh"
"$VX_ROOT/scripts/build.sh" >/dev/null

if [ "$mode" = product ]; then
  exec "$VX_ROOT/scripts/road.sh"
fi
if [ "$mode" = traffic ]; then
  shift
  exec "$VX_ROOT/scripts/traffic.sh" "$@"
fi

source "$VX_ROOT/scripts/session.sh"
vx_start_wineserver
shift
"$VX_WINE" "$VX_BUILD/x86_64/demo/FilterDemo.exe" "$@"
