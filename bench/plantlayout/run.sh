#!/usr/bin/env bash
# Builds and runs the plant-layout benchmark in a build folder (default: build), on one core. Installs
# libcgal-dev first when it is missing (Debian; needs root). Usage: bench/plantlayout/run.sh [build-dir]
# [--layouts N] [--picks N] [--seed S]; the long mode is --layouts 1000.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir="${1:-$root/build}"
if ! dpkg -s libcgal-dev >/dev/null 2>&1; then
  echo "installing libcgal-dev for the comparison" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libcgal-dev >/dev/null
fi
cmake --build "$dir" --target qor_plantlayout_bench
export QOR_DICTIONARY_PATH=$dir/lib QOR_MSG_PATH=$dir/share/qor/msg
exec taskset -c 0 "$dir/bin/qor_plantlayout_bench" "${@:2}"
