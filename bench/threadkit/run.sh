#!/usr/bin/env bash
# Builds and runs the thread-kit benchmark against ZeroMQ in the same run.
#   bench/threadkit/run.sh [build folder] [bench options...]
# The build folder defaults to $QOR_BUILD_DIR, else build/; it is configured when it is not yet.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${QOR_BUILD_DIR:-$root/build}}
shift || true
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target threadkit_bench ThreadKit >/dev/null
exec "$build/bin/threadkit_bench" "$@"
