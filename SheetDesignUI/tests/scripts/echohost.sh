#!/bin/sh
# A stand-in for qorhost that builds nothing: it echoes each line of its script as qorhost announces it and
# ends as if every line had succeeded.
while IFS= read -r line; do printf '> %s\n' "$line"; done < "$1"
echo OK
