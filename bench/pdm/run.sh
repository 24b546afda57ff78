#!/usr/bin/env bash
# Benchmark of the PDM integration: check-in of a product of N documents in process and out of process (time
# in the client, the stand-in's excluded) and a preview. Usage: bench/pdm/run.sh [build-dir] (env: SIZES="1000")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
exe=$build/bin/QorPdmBench
[ -x "$exe" ] || { echo "no benchmark program at $exe (build the QorPdmBench target)" >&2; exit 1; }
export QOR_DICTIONARY_PATH=$build/lib QOR_MSG_PATH=$build/share/qor/msg
for n in ${SIZES:-1000}; do "$exe" "$n"; done
