#!/bin/sh
# Writes each part of this folder and what the version that saved it shows of it, with the qorhost of that version
# (11d9f96, the release; 525133b for the parts named so):
#   sh release.sh <that version's build>/bin/qorhost [name ...]
# READER=<another build>/bin/qorhost has that one read the parts made.
# <name>.qor makes and saves <name>.QorPart; <name>.read.qor opens it; <name>.expected keeps the lines of that
# run a test compares: the lines played, the figures, the cells, the messages and the update errors.
set -e
host=$(readlink -f "$1"); shift
reader=$(readlink -f "${READER:-$host}")
here=$(cd "$(dirname "$0")" && pwd)
names=${*:-$(cd "$here" && ls *.read.qor | sed 's/\.read\.qor$//')}
for name in $names; do
  dir=$(mktemp -d)
  cp "$here/$name.qor" "$here/$name.read.qor" "$dir"
  (cd "$dir" && "$host" "$name.qor" > make.out && "$reader" "$name.read.qor" > read.out) || { cat "$dir"/*.out; exit 1; }
  cp "$dir/$name.QorPart" "$here/"
  grep -E '^(> |  PartBody volume |  Face\.|  Edge\.| *message |  update error )' "$dir/read.out" > "$here/$name.expected"
  rm -rf "$dir"
  echo "$name"
done
