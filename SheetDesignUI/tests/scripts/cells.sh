#!/bin/sh
# Plays scripts/cells.qor (its checks must hold), compares what its "cells" lines print with cells.expected,
# and checks that the refusals name what there is: cells.sh QORHOST SCRIPTS-FOLDER
out=$("$1" "$2/cells.qor") || { printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out" | awk '/^> /{show = ($0 ~ /^> cells /)} show' | diff -u "$2/cells.expected" - || exit 1
status=0
for want in \
  'refused: no object Nothing.1 under PartBody; names there: Face.1 to Face.6, Edge.1 to Edge.16, Sketch.1, Wall.1, Sketch.2, Wall.2, Bend.1, Flange.1$' \
  'refused: no workbench SheetWorkshop; workbenches: .*SheWorkshop' \
  'refused: no header Flange; headers: .*NumFlange, .*Unfold' \
  'refused: no object Edge.999 under Bend.1; names there: Face.1 to Face.6, Edge.1 to Edge.12; other names: Bend_FD.1, '; do
  printf '%s\n' "$out" | grep -q -- "$want" || { echo "no line matches: $want"; status=1; }
done
[ $status = 0 ] || printf '%s\n' "$out" | grep "refused:"
exit $status
