#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/lib.sh
korvanta_install_missing
korvanta_build build
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Most tests wait on the board's timing rather than compute, so at least eight run at once.
jobs=$(nproc)
[ "$jobs" -ge 8 ] || jobs=8
ctest --test-dir build --output-on-failure -j"$jobs"
