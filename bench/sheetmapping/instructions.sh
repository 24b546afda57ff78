#!/bin/sh
# Instructions the tray's first update, unfolding, one flap's edit and thickness change execute, counted by
# callgrind: a measure a busy or shared machine does not blur as it blurs times. instructions.sh BUILD [walls]
# (default 21; under valgrind a run takes about 5 minutes at 21 walls, 12 at 41; the sampling profiler is off).
build=$(cd "${1:?usage: instructions.sh BUILD [walls]}" && pwd) || exit 1
walls=${2:-21}
command -v valgrind > /dev/null || { echo "valgrind is needed" >&2; exit 1; }
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
phase() { echo "std::_Function_handler<void (), main::{lambda()#$1}>::_M_invoke(std::_Any_data const&)"; }
(cd "$build" && QOR_BENCH_NO_SAMPLES=1 QOR_DICTIONARY_PATH=lib LD_LIBRARY_PATH="$build/lib" valgrind -q --tool=callgrind --callgrind-out-file="$out" \
  --toggle-collect="$(phase 1)" --toggle-collect="$(phase 2)" --toggle-collect="$(phase 3)" \
  --toggle-collect="$(phase 4)" bin/qor_sheetbends_bench "$walls" 1 1 > /dev/null) || exit 1
callgrind_annotate --inclusive=yes "$out" | awk -v walls="$walls" '
  match($0, /std_function.h:std::_Function_handler<void \(\), main::\{lambda\(\)#[1-4]\}>::_M_invoke/) {
    k = substr($0, RSTART + RLENGTH - 14, 1); if (!(k in n)) { gsub(",", "", $1); n[k] = $1 } }
  END { printf "%d walls, billion instructions: first update %.3f, unfolding %.3f, one flap %.3f, thickness change %.3f\n",
               walls, n[1] / 1e9, n[2] / 1e9, n[3] / 1e9, n[4] / 1e9 }'
