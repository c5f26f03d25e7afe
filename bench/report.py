#!/usr/bin/env python3
"""Prints the benchmark ratios and checks the goals, from lines of
OPERATION FILE TYPE DICT INSTRUCTIONS input=N output=M."""
import sys
from collections import defaultdict

rows = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) < 7:
        print("incomplete measurement:", line.strip())
        continue
    op, name, typ, dict_, ir = parts[:5]
    sizes = dict(p.split("=") for p in parts[5:])
    rows[(op, name, int(typ), int(dict_))] = (int(ir), int(sizes["input"]), int(sizes["output"]))

files = sorted({k[1] for k in rows})
settings = sorted({(k[2], k[3]) for k in rows})
mode = {0: "binary", 1: "ascii"}
failures = []

def per_byte(op, f, t, d, on_output):
    ir, inp, out = rows[(op, f, t, d)]
    return ir / (out if on_output else inp)

print("\nExplode, instructions per output byte (ours: whole buffer / streaming callbacks)")
print(f"{'file':15} {'setting':12} {'StormLib':>9} {'ours':>7} {'ratio':>6} {'stream':>7} {'ratio':>6}")
for f in files:
    for t, d in settings:
        s = per_byte("storm-explode", f, t, d, True)
        o = per_byte("ours-explode", f, t, d, True)
        c = per_byte("ours-explode-stream", f, t, d, True)
        print(f"{f:15} {mode[t]+' '+str(d):12} {s:9.1f} {o:7.1f} {o/s:6.2f} {c:7.1f} {c/s:6.2f}")
        if o > s / 2:
            failures.append(f"explode {f} {mode[t]} {d}: {o/s:.2f} of StormLib's instructions")

print("\nImplode, instructions per input byte and stream sizes")
print(f"{'file':15} {'setting':12} {'StormLib':>9} {'ours':>7} {'ratio':>6} {'size S':>8} {'ours':>8} {'best':>8} {'best/S':>7}")
total = defaultdict(int)
for f in files:
    for t, d in settings:
        s = per_byte("storm-implode", f, t, d, False)
        o = per_byte("ours-implode", f, t, d, False)
        ss = rows[("storm-implode", f, t, d)][2]
        os_ = rows[("ours-implode", f, t, d)][2]
        bs = rows[("ours-implode-best", f, t, d)][2]
        print(f"{f:15} {mode[t]+' '+str(d):12} {s:9.1f} {o:7.1f} {o/s:6.2f} {ss:8} {os_:8} {bs:8} {bs/ss:7.3f}")
        if os_ > ss:
            failures.append(f"implode {f} {mode[t]} {d}: {os_} bytes, StormLib {ss}")
        if o > s:
            failures.append(f"implode {f} {mode[t]} {d}: {o/s:.2f} of StormLib's instructions")
        if t == 0 and d == 4096:
            total["storm"] += ss
            total["best"] += bs

if total["storm"]:
    gain = 1 - total["best"] / total["storm"]
    print(f"\n--best over the corpus, binary 4096: {total['best']} bytes against StormLib's {total['storm']} "
          f"({gain*100:.1f}% smaller)")
    if gain < 0.05:
        failures.append(f"--best only {gain*100:.1f}% smaller than StormLib at binary 4096")

print("\nGoals:", "all met" if not failures else "NOT met:")
for item in failures:
    print("  -", item)
