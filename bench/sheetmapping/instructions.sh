#!/bin/sh
# Instructions the tray's unfolding and one flap's edit execute, counted by callgrind: a measure a busy or shared
# machine does not blur as it blurs times. instructions.sh BUILD [walls] (default 21; under valgrind a run takes
# from a quarter of an hour to most of one).
build=$(cd "${1:?usage: instructions.sh BUILD [walls]}" && pwd) || exit 1
walls=${2:-21}
command -v valgrind > /dev/null || { echo "valgrind is needed" >&2; exit 1; }
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
phase() { echo "std::_Function_handler<void (), main::{lambda()#$1}>::_M_invoke(std::_Any_data const&)"; }
(cd "$build" && QOR_DICTIONARY_PATH=lib valgrind -q --tool=callgrind --callgrind-out-file="$out" \
  --toggle-collect="$(phase 2)" --toggle-collect="$(phase 3)" bin/qor_sheetbends_bench "$walls" 1 1 > /dev/null) || exit 1
callgrind_annotate --inclusive=yes "$out" | awk -v walls="$walls" '
  /std_function.h:std::_Function_handler<void \(\), main::\{lambda\(\)#2\}>::_M_invoke/ && !u { gsub(",", "", $1); u = $1 }
  /std_function.h:std::_Function_handler<void \(\), main::\{lambda\(\)#3\}>::_M_invoke/ && !f { gsub(",", "", $1); f = $1 }
  END { printf "%d walls: unfolding %.3f billion instructions, one flap %.3f billion\n", walls, u / 1e9, f / 1e9 }'
