#!/usr/bin/env bash
# Builds and runs the space-analysis benchmark in a build folder (default: build).
set -euo pipefail
dir="${1:-build}"
cmake --build "$dir" --target qor_spaceanalysis_bench
"$dir/bin/qor_spaceanalysis_bench" "${@:2}"
