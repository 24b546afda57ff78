#!/usr/bin/env bash
# Builds and runs the geometry benchmark in a build folder (default: build).
set -euo pipefail
dir="${1:-build}"
cmake --build "$dir" --target qor_geometry_bench
"$dir/bin/qor_geometry_bench" "${@:2}"
