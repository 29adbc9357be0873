#!/usr/bin/env bash
# Sets up, builds, and runs the demonstration under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$VX_ROOT/scripts/setup.sh"
"$VX_ROOT/scripts/build.sh" >/dev/null

source "$VX_ROOT/scripts/session.sh"
vx_start_wineserver

"$VX_WINE" "$VX_BUILD/x86_64/demo/FilterDemo.exe" "$@"
