#!/usr/bin/env bash
# Benchmark of knowledge parameters: propagation through a chain and a fan of formulas, design-table
# row switching, save and load. Usage: bench/literals/run.sh [build-dir]   (env: SIZES="1000 10000")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
exe=$build/bin/QorKweBench
[ -x "$exe" ] || { echo "no benchmark program at $exe (build the QorKweBench target)" >&2; exit 1; }
export QOR_DICTIONARY_PATH=$build/lib QOR_MSG_PATH=$build/share/qor/msg
for n in ${SIZES:-"1000 10000"}; do "$exe" "$n" $((2 * n)); done
