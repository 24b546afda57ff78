#!/bin/sh
# Runs the examples of the documents as a user runs them: each ```qor block is saved under the name its
# first line gives ("# <name>.qor: ..."), and each ```sh block is run by sh from a fresh folder that stands
# for the checkout's root (its build/ is the build folder), in the documents' order, with none of the
# variables the tests set otherwise (a user's environment: no QOR_DICTIONARY_PATH, no QOR_MSG_PATH, fresh
# settings). Fails when a command line fails, when a script is shown but never run, or when no document
# holds an example.
#   doc-examples.sh <build folder> <document>...
set -eu
build=$(cd "$1" && pwd)
shift
root=$(mktemp -d "${TMPDIR:-/tmp}/qor-doc-examples.XXXXXX")
trap 'rm -rf "$root"' EXIT
ln -s "$build" "$root/build"
mkdir "$root/.blocks" "$root/.settings"
unset QOR_DICTIONARY_PATH QOR_MSG_PATH QOR_SETTINGS_DIR QOR_REGISTRY_FILE
export QOR_SETTINGS_DIR="$root/.settings"
failed=0
ran=0
for doc in "$@"; do
  rm -f "$root"/.blocks/*
  # One file per block, numbered in the document's order: <n>.qor or <n>.sh.
  awk -v dir="$root/.blocks" '
    /^```(qor|sh)[ \t]*$/ { n++; kind = substr($0, 4); sub(/[ \t]+$/, "", kind); out = sprintf("%s/%03d.%s", dir, n, kind); next }
    /^```/ { out = ""; next }
    out != "" { print > out }
  ' "$doc"
  blocks=$(ls "$root/.blocks" | sort)
  [ -n "$blocks" ] || continue
  shown=""
  for b in $blocks; do
    case $b in
      *.qor)
        name=$(sed -n '1s/^# \([A-Za-z0-9_.-]*\.qor\).*/\1/p' "$root/.blocks/$b")
        if [ -z "$name" ]; then
          echo "FAILED: $doc: a script block does not start with '# <name>.qor'"
          failed=1
          continue
        fi
        cp "$root/.blocks/$b" "$root/$name"
        shown="$shown $name"
        ;;
      *.sh)
        echo "== $doc: $(cat "$root/.blocks/$b")"
        ran=$((ran + 1))
        if ! (cd "$root" && sh -e "$root/.blocks/$b"); then
          echo "FAILED: $doc: $(cat "$root/.blocks/$b")"
          failed=1
        fi
        for s in $shown; do
          grep -q "$s" "$root/.blocks/$b" && shown=$(echo " $shown " | sed "s/ $s / /")
        done
        ;;
    esac
  done
  for s in $shown; do
    echo "FAILED: $doc: the script $s is never run"
    failed=1
  done
done
if [ "$ran" = 0 ]; then
  echo "FAILED: no example found in $*"
  failed=1
fi
exit $failed
