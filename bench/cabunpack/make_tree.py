#!/usr/bin/env python3
"""Writes a deterministic tree of mixed files (text, incompressible, structured binary, many small
files) of about TOTAL bytes below ROOT.  Usage: make_tree.py ROOT TOTAL"""
import os, random, sys
root = sys.argv[1]; total = int(sys.argv[2])
rng = random.Random(1234)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 10))) for _ in range(4000)]
made = 0; i = 0
while made < total:
    kind = i % 4
    d = os.path.join(root, f"dir{i % 17}", f"sub{i % 5}")
    os.makedirs(d, exist_ok=True)
    if kind == 0:   # text, large
        n = rng.randint(200_000, 4_000_000)
        lines = []; size = 0
        while size < n:
            l = ' '.join(rng.choice(words) for _ in range(rng.randint(3, 14))) + '\n'
            lines.append(l); size += len(l)
        data = ''.join(lines).encode()
        name = f"text{i}.txt"
    elif kind == 1:  # incompressible
        n = rng.randint(100_000, 3_000_000); data = rng.randbytes(n); name = f"blob{i}.bin"
    elif kind == 2:  # structured binary (compressible)
        n = rng.randint(100_000, 2_000_000)
        rec = bytearray()
        while len(rec) < n:
            rec += (rng.randint(0, 1000)).to_bytes(4, 'little') + b'\0' * 12 + rng.choice(words).encode().ljust(16, b'\0')
        data = bytes(rec[:n]); name = f"table{i}.dat"
    else:            # a batch of small files
        for k in range(40):
            s = rng.randint(0, 20_000)
            with open(os.path.join(d, f"small{i}_{k}.cfg"), 'wb') as f:
                f.write(' '.join(rng.choice(words) for _ in range(s // 6)).encode()[:s])
            made += s
        i += 1; continue
    with open(os.path.join(d, name), 'wb') as f: f.write(data)
    made += len(data); i += 1
