#!/usr/bin/env bash
# Benchmark of the documents and specification modeler: creates, updates, saves and loads parts of
# several sizes (each in its own process, so that the peak memory is per size) and prints the times,
# the peak resident memory and the load time per feature, which stays flat when loading scales
# linearly.
#
# Usage: bench/specmodeler/run.sh [build-dir]   (env: SIZES="2500 5000 10000 20000")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
exe=$build/bin/QorSpecModelerBench
[ -x "$exe" ] || { echo "no benchmark program at $exe (build the QorSpecModelerBench target)" >&2; exit 1; }
sizes=${SIZES:-"2500 5000 10000 20000"}
work=$(mktemp -d /tmp/specmodeler-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QOR_DICTIONARY_PATH=$build/lib QOR_MSG_PATH=$build/share/qor/msg
for n in $sizes; do
  "$exe" "$n" --dir "$work" | tee "$work/times-$n.txt" | { [ "$n" = "${sizes%% *}" ] && cat || tail -n +2; }
done
echo
echo "load time per feature (linear loading keeps it flat):"
for n in $sizes; do
  awk -v n="$n" '$2 == "load" { printf "  %6d features: %8.2f us/feature\n", n, $5 }' "$work/times-$n.txt"
done
