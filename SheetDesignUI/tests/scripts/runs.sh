#!/bin/sh
# Plays qorhost scripts one after another, each in a new qorhost process, in one fresh folder, so that
# what a run saves the next one opens: runs.sh QORHOST FOLDER SCRIPT... A script whose first line is
# "# env NAME=VALUE" runs with that variable set. Stops at the first run that fails.
host=$1
folder=$2
shift 2
rm -rf "$folder" && mkdir -p "$folder" && cd "$folder" || exit 1
for script in "$@"; do
  echo "# run $(basename "$script")"
  first=$(head -n 1 "$script")
  case $first in
    "# env "*) env "${first#\# env }" "$host" "$script" || exit 1 ;;
    *) "$host" "$script" || exit 1 ;;
  esac
done
