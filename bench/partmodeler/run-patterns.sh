#!/usr/bin/env bash
# Builds and runs the pocket-pattern benchmark in a build folder (default: build); further arguments are the
# numbers of holes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir="${1:-$root/build}"
cmake --build "$dir" --target qor_pattern_bench
export QOR_DICTIONARY_PATH=$dir/lib QOR_MSG_PATH=$dir/share/qor/msg
"$dir/bin/qor_pattern_bench" "${@:2}"
