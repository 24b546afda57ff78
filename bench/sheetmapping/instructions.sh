#!/bin/sh
# Instructions the tray's first update, unfolding, one flap's edit, one bend's radius edit and thickness change
# execute, each to the first reads of the last bend's folded and flattened solids (the spans the benchmark
# times: the update and the assembly), counted by callgrind: a measure a busy or shared machine does not blur
# as it blurs times.
# instructions.sh BUILD [walls] (default 21; under valgrind a run takes several minutes at 21 walls, more at
# 41; the sampling profiler and the view switch are off, the kernel floor runs outside the counted spans).
build=$(cd "${1:?usage: instructions.sh BUILD [walls]}" && pwd) || exit 1
walls=${2:-21}
command -v valgrind > /dev/null || { echo "valgrind is needed" >&2; exit 1; }
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
phases="PhaseFirstUpdate PhaseUnfolding PhaseFlapEdited PhaseBendRadius PhaseThicknessChange"
toggles=""
for p in $phases; do toggles="$toggles --toggle-collect=*$p*"; done
# shellcheck disable=SC2086
(cd "$build" && QOR_BENCH_NO_SAMPLES=1 QOR_DICTIONARY_PATH=lib:testlib QOR_MSG_PATH=share/qor/msg LD_LIBRARY_PATH="$build/lib" \
  valgrind -q --tool=callgrind --callgrind-out-file="$out" $toggles bin/qor_sheetbends_bench "$walls" 1 0 > /dev/null) || exit 1
callgrind_annotate --inclusive=yes "$out" | awk -v walls="$walls" -v phases="$phases" '
  BEGIN { split(phases, name, " ") }
  { for (k = 1; k <= 5; ++k) if (!(k in n) && index($0, "::" name[k] "(")) { gsub(",", "", $1); n[k] = $1 } }
  END { printf "%d walls, billion instructions to both solids: first update %.3f, unfolding %.3f, one flap %.3f, one bend radius %.3f, thickness change %.3f\n",
               walls, n[1] / 1e9, n[2] / 1e9, n[3] / 1e9, n[4] / 1e9, n[5] / 1e9 }'
