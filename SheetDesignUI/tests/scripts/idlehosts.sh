#!/bin/sh
# The edit sequences' check fails on stand-ins for qorhost that build nothing: one that ends at once as if its
# script had succeeded, one that fails at once, one that echoes its script's lines and succeeds. Each run of
# 4 sequences must find all 4 differing and too few states compared, and exit 1.
# idlehosts.sh <SheEditSequences>
checker=$1
here=$(cd "$(dirname "$0")" && pwd)
status=0
for host in true false "$here/echohost.sh"; do
  out=$(QOR_EDIT_SEQUENCES= "$checker" "$host" --first 25 --seeds 4 --jobs 1 --reduce 0 --ops all --min-states 1)
  code=$?
  summary=$(printf '%s\n' "$out" | grep -E '^(4 sequences|too few)')
  if [ $code -ne 1 ] || ! printf '%s\n' "$out" | grep -qE '^4 sequences in [0-9]+ s: 4 differ' ||
     ! printf '%s\n' "$out" | grep -q '^too few compared: 0'; then
    echo "FAILED with the stand-in $host (exit $code):"
    printf '%s\n' "$summary"
    status=1
  else
    echo "$host: $summary" | tr '\n' ' '
    echo
  fi
done
exit $status
