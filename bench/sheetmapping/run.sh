#!/usr/bin/env bash
# Builds and runs the sheet-metal mapping benchmark in a build folder (default: build).
set -euo pipefail
dir="${1:-build}"
cmake --build "$dir" --target qor_sheetmapping_bench
QOR_DICTIONARY_PATH="$dir/lib:$dir/testlib" "$dir/bin/qor_sheetmapping_bench" "${@:2}"
