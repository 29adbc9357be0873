#!/usr/bin/env bash
# The traffic demonstration on a built tree: one connection through the
# connection filter moving bytes for the given seconds (120 by default), for a
# user interface that is already running beside it.
# The demonstration sets block mode "2" (allow all) and protection on; when
# it ends, also by an interruption, both are put back exactly as they were (a
# value that was not there is deleted again), and what the filter recorded
# for the demonstration (its connection, traffic counters and application
# record) is removed, with the keys it had to make (scripts/filter.sh).
# It stops only what it started: the demonstration host, and the wineserver
# when none ran before.
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/filter.sh" traffic "$@"
