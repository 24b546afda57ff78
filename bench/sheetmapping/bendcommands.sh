#!/bin/sh
# Bends made one by one through the commands, as a user makes them: bendcommands.sh BUILD [flaps] (default 16).
# A base 30 x flaps long and 50 wide with flaps 20 wide and 30 high standing along its front edge, 10 apart
# (walls made by the Wall command on sketches), then each flap bent to the base (Bend, pick, pick, OK) in turn.
# Prints the time each bend's OK takes (the part's update included), from the script's printed lines.
build=$(cd "${1:?usage: bendcommands.sh BUILD [flaps]}" && pwd) || exit 1
flaps=${2:-16}
export QOR_MSG_PATH="$build/share/qor/msg" QOR_DICTIONARY_PATH="$build/lib:$build/testlib"
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
awk -v n="$flaps" 'BEGIN {
  print "open part"; print "workbench SheWorkshop"; print "start ShePart"; print "ok PartPanel"
  printf "sketch xy rect 0,0 %d,50\n", 30 * n; print "start Wall"; print "pick PartBody/Sketch.1"; print "ok WallPanel"
  for (i = 0; i < n; ++i) {
    printf "sketch zx rect 0,%d 30,%d\n", 30 * i + 5, 30 * i + 25
    print "start Wall"; printf "pick PartBody/Sketch.%d\n", i + 2; print "ok WallPanel"
  }
  print "measure PartBody"
  for (i = 0; i < n; ++i) {
    print "start Bend"; print "pick PartBody/Wall.1"; printf "pick PartBody/Wall.%d\n", i + 2; print "ok BendPanel"
  }
  print "measure PartBody"
}' > "$folder/bends.qor"
# qorhost prints each action before running it: an OK's time is from its line to the next one, read as they
# come (the reader starts qorhost, so that no line waits in the pipe before it reads).
cd "$folder" && python3 -c '
import subprocess, sys, time
run = subprocess.Popen(["stdbuf", "-oL", sys.argv[1], "bends.qor"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       text=True, bufsize=1)
k, start, last = 0, None, ""
for line in run.stdout:
    now = time.monotonic()
    if start is not None:
        k += 1
        print(f"bend {k:3d} OK {1000 * (now - start):9.1f} ms", flush=True)
        start = None
    if line.startswith("> ok BendPanel"):
        start = now
    if "volume" in line or line.startswith("FAILED"):
        print(line.rstrip(), flush=True)
    last = line
sys.exit(run.wait() or (last.strip() != "OK"))
' "$build/bin/qorhost"
