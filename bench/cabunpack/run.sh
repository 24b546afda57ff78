#!/usr/bin/env bash
# Extraction benchmark: CabUnpack against cabextract on the same MSZIP cabinet of about 200 MB of
# mixed files made by gcab, in the same run. Reports the best wall time of each, the ratio and the
# peak memory (maximum resident set size from /usr/bin/time -v), plus CabUnpack's peak memory on a
# cabinet a quarter of the size, to show that memory does not grow with the cabinet. CPU time (user
# and system, best run) is shown too: wall time depends on the disk's write-back as well.
#
# Usage: bench/cabunpack/run.sh [CabUnpack-executable]   (env: SIZE_MB=200 RUNS=3 WORK=<dir>)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${1:-$root/build/bin/CabUnpack}
size_mb=${SIZE_MB:-200}
runs=${RUNS:-3}
work=${WORK:-$(mktemp -d /tmp/cabunpack-bench-XXXXXX)}
for tool in gcab cabextract python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$exe" ] || { echo "no CabUnpack executable at $exe (build it first)" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT

echo "making ${size_mb} MB of mixed files in $work ..."
python3 "$here/make_tree.py" "$work/in" $((size_mb * 1024 * 1024))
(cd "$work/in" && find . -type f | sed 's|^\./||' | sort > "$work/files")
mapfile -t files < "$work/files"
(cd "$work/in" && gcab -c -z "$work/big.cab" "${files[@]}")
(cd "$work/in" && gcab -c -z "$work/quarter.cab" "${files[@]:0:${#files[@]}/4}")
cat "$work/big.cab" "$work/quarter.cab" > /dev/null  # warm the page cache

# measure COMMAND... -> prints "seconds maxrss_kb cpu_seconds" (cpu: user + system)
measure() {
  local out=$work/out log=$work/time.log
  rm -rf "$out"; mkdir -p "$out"
  /usr/bin/time -v "$@" > /dev/null 2> "$log"
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(i=1;i<=n;i++) s=s*60+p[i]; print s}' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$log")
  echo "$wall $rss $cpu"
}

best() { sort -n | head -1; }
ours=(); theirs=()
for i in $(seq "$runs"); do
  theirs+=("$(measure cabextract -q -d "$work/out" "$work/big.cab")")
  ours+=("$(measure "$exe" "$work/big.cab" "$work/out")")
done
diff -r "$work/in" "$work/out" > /dev/null || { echo "CabUnpack output differs from the input" >&2; exit 1; }
small=$(measure "$exe" "$work/quarter.cab" "$work/out")

cab_mb=$(du -m "$work/big.cab" | cut -f1)
data_mib=$(du -sm --apparent-size "$work/in" | cut -f1)
ours_t=$(printf '%s\n' "${ours[@]}" | best | cut -d' ' -f1)
theirs_t=$(printf '%s\n' "${theirs[@]}" | best | cut -d' ' -f1)
ours_rss=$(printf '%s\n' "${ours[@]}" | awk '{print $2}' | sort -n | tail -1)
theirs_rss=$(printf '%s\n' "${theirs[@]}" | awk '{print $2}' | sort -n | tail -1)
ours_cpu=$(printf '%s\n' "${ours[@]}" | awk '{print $3}' | sort -n | head -1)
theirs_cpu=$(printf '%s\n' "${theirs[@]}" | awk '{print $3}' | sort -n | head -1)
echo "cabinet: ${cab_mb} MB MSZIP, ${data_mib} MiB in $(wc -l < "$work/files") files; best of $runs runs"
awk -v o="$ours_t" -v t="$theirs_t" -v d="$data_mib" -v orss="$ours_rss" -v trss="$theirs_rss" \
    -v ocpu="$ours_cpu" -v tcpu="$theirs_cpu" -v srss="$(echo "$small" | cut -d' ' -f2)" 'BEGIN {
  printf "CabUnpack : %6.2f s  %6.0f MiB/s  cpu %5.2f s  peak RSS %6d KB\n", o, d / o, ocpu, orss
  printf "cabextract: %6.2f s  %6.0f MiB/s  cpu %5.2f s  peak RSS %6d KB\n", t, d / t, tcpu, trss
  printf "ratio cabextract/CabUnpack time: %.2f, cpu time: %.2f (above 1: CabUnpack is faster)\n", t / o, tcpu / ocpu
  printf "CabUnpack peak RSS on the quarter-size cabinet: %d KB\n", srss
}'
