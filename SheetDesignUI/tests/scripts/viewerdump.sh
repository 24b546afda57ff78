#!/bin/sh
# Plays a qorhost script (its checks must hold) and compares what its "dump viewer" lines print with the
# expected text: viewerdump.sh QORHOST SCRIPT EXPECTED
out=$("$1" "$2") || { printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out" | awk '/^> /{dump = ($0 == "> dump viewer"); next} /^OK$/{next} dump' | diff -u "$3" -
