#!/usr/bin/env bash
# Builds and runs the sheet-metal operators benchmark in a build folder (default: build).
set -euo pipefail
dir="${1:-build}"
cmake --build "$dir" --target qor_shmoperators_bench
"$dir/bin/qor_shmoperators_bench" "${@:2}"
