#!/bin/sh
# A positional pick on a built tray opened from its file: pick.sh BUILD [walls ...] (default 41). For each wall
# count the tray is built and saved; then, in new qorhost processes timed alternately, the file is opened and a
# bend in the middle measured (A), and the same followed by a positional pick of one of its edges and of its
# last edge (B): B - A is what the picks cost beyond the measure.
build=${1:?usage: pick.sh BUILD [walls ...]}
shift
[ $# -gt 0 ] || set -- 41
export QOR_MSG_PATH="$build/share/qor/msg" QOR_DICTIONARY_PATH="$build/lib:$build/testlib"
folder=$(mktemp -d) || exit 1
for walls in "$@"; do
  file="$folder/tray$walls.QorPart"
  "$build/bin/qor_sheetbends_bench" savebuilt "$file" "$walls" | grep "walls" || exit 1
  bend=PartBody/Bend.$((walls / 2))
  printf 'open %s\nmeasure %s\n' "$file" "$bend" >"$folder/measure.qor"
  last=$("$build/bin/qorhost" "$folder/measure.qor" >/dev/null && printf 'open %s\ncells %s edges\n' "$file" "$bend" \
    >"$folder/list.qor" && "$build/bin/qorhost" "$folder/list.qor" | grep -o '^  Edge\.[0-9]*' | tail -1 | tr -d ' ')
  [ -n "$last" ] || exit 1
  printf 'open %s\nmeasure %s\npick %s/Edge.1\npick %s/%s\n' "$file" "$bend" "$bend" "$bend" "$last" >"$folder/pick.qor"
  "$build/bin/qorhost" "$folder/pick.qor" >/dev/null || exit 1
  echo "$walls walls: A measures $bend, B also picks $bend/Edge.1 and $bend/$last"
  farm-bench -n 5 --timeout 600 --vs "$build/bin/qorhost $folder/pick.qor" -- "$build/bin/qorhost" "$folder/measure.qor"
done
rm -rf "$folder"
