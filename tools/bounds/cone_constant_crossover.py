#!/usr/bin/python3
"""Where the straight quotient for the cone constant loses accuracy: n by
both of the kernel's forms (build/ci/tools/albers-cone-constant) against a
60-digit evaluation of the same formulas (tests/reference/albers_exact.py),
in ulps of n, by the gap between the parallels' sines.  Cones: sine gaps
log-uniform from 2^-8 to 2 anywhere between the poles, whole-degree
parallels with gaps of 2^-7 to 2^-1, both parallels within 5 degrees of one
pole; on the table's three ellipsoids, Mars' and an ellipsoid of e = 0.5.
Usage: tools/bounds/cone_constant_crossover.py [BUILD_DIR] [SEED]
(default build/ci, seed 23)"""
import math

import numpy as np

from kernel_tool import SEED, exact, run

AXES = [(6378245.0, 6356863.0188), (6378140.0, 6356755.2882), (6378137.0, 6356752.3142),
        (3396190.0, 3376200.0), (6378137.0, 6378137.0 * math.sqrt(0.75))]
rng = np.random.default_rng(SEED)

cones = []
for _ in range(6000):
    gap = 2.0 ** rng.uniform(-8, 1)
    s1 = rng.uniform(-1, 1 - gap)
    lat1, lat2 = math.degrees(math.asin(s1)), math.degrees(math.asin(min(1.0, s1 + gap)))
    cones.append((lat1, lat2, AXES[int(rng.integers(0, len(AXES)))]))
for lat1 in range(-89, 90):
    for lat2 in range(lat1 + 1, 90):
        g = abs(math.sin(math.radians(lat2)) - math.sin(math.radians(lat1)))
        if 2.0 ** -7 <= g <= 0.5 and rng.uniform() < 0.1:
            cones.append((float(lat1), float(lat2), AXES[int(rng.integers(0, 3))]))
for _ in range(1000):
    pole = rng.choice([-1.0, 1.0])
    c1, c2 = 5.0 * rng.uniform(0, 1, 2) ** 2
    cones.append((pole * (90 - c1), pole * (90 - c2), AXES[int(rng.integers(0, len(AXES)))]))

out = run("albers-cone-constant", ("%r %r %r %r\n" % (l1, l2, a, b) for l1, l2, (a, b) in cones))


def exact_n(lat1, lat2, a, b):
    e2 = 1 - (exact.mp.mpf(b) / a) ** 2
    e = exact.mp.sqrt(e2)
    s1, s2 = exact.mp.sin(exact.rad(lat1)), exact.mp.sin(exact.rad(lat2))
    m1sq = exact.mp.cos(exact.rad(lat1)) ** 2 / (1 - e2 * s1 * s1)
    m2sq = exact.mp.cos(exact.rad(lat2)) ** 2 / (1 - e2 * s2 * s2)
    return (m1sq - m2sq) / (exact.q_of(s2, e2, e) - exact.q_of(s1, e2, e))


bins = {}
for (lat1, lat2, (a, b)), line in zip(cones, out):
    gap, straight, near = (float.fromhex(v) for v in line.split())
    n = exact_n(lat1, lat2, a, b)
    ulp = math.ulp(float(n))
    k = math.floor(math.log2(abs(gap)))
    errs = [float(abs(exact.mp.mpf(v) - n)) / ulp for v in (straight, near)]
    # Parallels either side of the equator make |s1 + s2| small: n then
    # inherits the rounding of the two sines in either form, a matter of
    # the cone, not of the quotient.  Those are reported apart.
    kind = "same side" if lat1 * lat2 > 0 and abs(lat1 + lat2) > abs(lat2 - lat1) else "across"
    bins.setdefault((kind, k), []).append((errs, (lat1, lat2, a, b)))

print("seed %d, %d cones; error of n in ulps of n, by the sines' gap" % (SEED, len(cones)))
print("%-10s %-16s %6s %10s %10s %10s %10s %8s" % ("parallels", "gap", "cones", "straight",
                                                "(99%)", "near", "(99%)", "near<"))
for kind, k in sorted(bins):
    rows = bins[(kind, k)]
    st = sorted(r[0][0] for r in rows)
    nt = sorted(r[0][1] for r in rows)
    p99 = lambda v: v[min(len(v) - 1, int(0.99 * len(v)))]
    better = sum(r[0][1] < r[0][0] for r in rows) / len(rows)
    print("%-10s [2^%d, 2^%d) %6d %10.1f %10.1f %10.2f %10.2f %7.0f%%" % (
        kind, k, k + 1, len(rows), st[-1], p99(st), nt[-1], p99(nt), 100 * better))
    worst = max(rows, key=lambda r: r[0][0])
    print("    worst straight: %.3g ulps at %s" % (worst[0][0], worst[1]))
