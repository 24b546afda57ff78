#!/bin/sh
# Plays a script (its checks must hold) whose "cells" listings before the line "echo AFRESH" are of a part edited,
# and the one after it of the same part built afresh: each listing before must name the same faces and edges as
# the fresh one, at the same places (figures to 1e-4; directions and normals, whose noise tells nothing, left out).
#   afresh.sh QORHOST SCRIPT
out=$("$1" "$2") || { printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out" | awk '
  function norm(line,   n, f, i, m, k, p, s) {
    gsub(/ (direction|normal) [^ ]+/, "", line)
    n = split(line, f, " ")
    s = ""
    for (i = 1; i <= n; ++i) {
      m = split(f[i], p, ",")
      for (k = 1; k <= m; ++k)
        if (p[k] ~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/) { p[k] = sprintf("%.4f", p[k] + 0); if (p[k] == "-0.0000") p[k] = "0.0000" }
      f[i] = p[1]
      for (k = 2; k <= m; ++k) f[i] = f[i] "," p[k]
      s = s (i > 1 ? " " : "") f[i]
    }
    return s
  }
  /^> echo AFRESH$/ { fresh = 1; show = 0; next }
  /^> / { show = ($0 ~ /^> cells /); if (show) { if (fresh) nf = 0; else ++listings }; next }
  show && /^  (Face|Edge)\./ && !fresh { edited[listings, ++count[listings]] = norm($0) }
  show && /^  (Face|Edge)\./ && fresh { got[++nf] = norm($0) }
  END {
    if (!fresh || !listings || !nf) { print "no listing before or after echo AFRESH"; exit 1 }
    bad = 0
    for (l = 1; l <= listings; ++l) {
      if (count[l] != nf) { printf "listing %d: %d lines, afresh %d\n", l, count[l], nf; bad = 1; continue }
      for (i = 1; i <= nf; ++i)
        if (edited[l, i] != got[i]) { printf "listing %d: %s\n   afresh: %s\n", l, edited[l, i], got[i]; bad = 1 }
    }
    exit bad
  }'
