#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korvanta on the simulated programmer board.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/lib.sh
korvanta_install_missing
korvanta_build build

# The simulated board, with the timing of real hardware and its chip kept in a state file.
state_dir=${KORVANTA_STATE_DIR:-$(mktemp -d -t korvanta-sim-XXXXXX)}
chip=${KORVANTA_SIM_CHIP:-16F628A}
export KORVANTA_COM1=${KORVANTA_COM1:-"sim:chip=$chip,timing=real,state=$state_dir/chip.state"}
echo "Simulated board on COM1 with a $chip in its socket (chip state in $state_dir)."
exec build/bin/korvanta "$@"
