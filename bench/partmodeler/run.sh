#!/usr/bin/env bash
# Builds and runs the part-modeler benchmark in a build folder (default: build); further arguments go
# to the program (sizes, --docs M, --objects K, --dir DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir="${1:-$root/build}"
cmake --build "$dir" --target qor_partmodeler_bench
work=$(mktemp -d /tmp/partmodeler-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QOR_DICTIONARY_PATH=$dir/lib QOR_MSG_PATH=$dir/share/qor/msg
"$dir/bin/qor_partmodeler_bench" --dir "$work" "${@:2}"
