#!/bin/sh
# Plays scripts/stamptraces.1.qor to .4.qor each in a new qorhost process in one fresh folder (their checks must
# hold), and compares the traces their "cells" listings print (circles: radius, length, place) with
# stamptraces.expected: stamptraces.sh QORHOST SCRIPTS-FOLDER FOLDER
out=$(sh "$2/runs.sh" "$1" "$3" "$2/stamptraces.1.qor" "$2/stamptraces.2.qor" "$2/stamptraces.3.qor" \
  "$2/stamptraces.4.qor") || { printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out" | awk '/^> /{show = ($0 ~ /^> cells /)} show && (/^> / || / circle /)' |
  sed 's/^ *Edge\.[0-9]* \(circle .*\) faces .*/  \1/' | diff -u "$2/stamptraces.expected" -
