#!/bin/sh
# Plays scripts/releasecells.1.qor and releasecells.2.qor, each in a new qorhost process in one fresh folder beside
# the test data (the second opens what the first saved), and compares what each one's "cells" lines print with
# releasecells.expected, the lines the last release printed for the same part: releasecells.sh QORHOST
# SCRIPTS-FOLDER FOLDER
host=$1
scripts=$2
rm -rf "$3" && mkdir -p "$3" && cd "$3" || exit 1
for run in 1 2; do
  out=$("$host" "$scripts/releasecells.$run.qor") || { printf '%s\n' "$out"; exit 1; }
  echo "# run $run"
  printf '%s\n' "$out" | awk '/^> /{show = ($0 ~ /^> cells /)} show' | diff -u "$scripts/releasecells.expected" - || exit 1
done
