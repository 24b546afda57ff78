#!/bin/sh
# Saving and reopening the built tray: saveopen.sh BUILD [walls ...] (default 21 41). For each wall count the
# tray is built and saved (the save timed inside, its read-back check included; a second save with nothing
# changed; the file's size), then farm-bench times, from outside, a new process opening the file and
# reading the last bend's folded and flat outputs, which that first read makes (its peak memory too); the
# process checks them against the tray's closed form and exits with 1 when they differ.
build=${1:?usage: saveopen.sh BUILD [walls ...]}
shift
[ $# -gt 0 ] || set -- 21 41
export QOR_MSG_PATH="$build/share/qor/msg" QOR_DICTIONARY_PATH="$build/lib:$build/testlib"
folder=$(mktemp -d) || exit 1
for walls in "$@"; do
  file="$folder/tray$walls.QorPart"
  "$build/bin/qor_sheetbends_bench" savebuilt "$file" "$walls" | grep "walls" || exit 1
  farm-bench -n 5 --timeout 600 -- "$build/bin/qor_sheetbends_bench" open "$file"
done
rm -rf "$folder"
