#!/usr/bin/env bash
# Builds and runs the tolerancing browser benchmark in a build folder (default: build).
set -euo pipefail
dir="${1:-build}"
cmake --build "$dir" --target qor_tpsbrowser_bench
QOR_MSG_PATH="$dir/share/qor/msg:$(dirname "$0")/../../TpsLegacyFeatures/tests/msg" \
  "$dir/bin/qor_tpsbrowser_bench" "${@:2}"
