#!/usr/bin/env bash
# Sets up the machine, builds both architectures and runs every test under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$VX_ROOT/scripts/setup.sh"
# The folders' layers first: a crossing fails the run before anything builds.
python3 "$VX_ROOT/scripts/check_layers.py"
"$VX_ROOT/scripts/build.sh"

source "$VX_ROOT/scripts/session.sh"
vx_start_wineserver
vx_start_xvfb
vx_hold_desktop

cd "$VX_BUILD/x86_64"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
