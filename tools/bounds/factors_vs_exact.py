#!/usr/bin/python3
"""The parallel scale factor k of Projection::factors
(build/ci/tools/albers-scale-factor) against a 60-digit evaluation of
Snyder's eq. (14-16), k = sqrt(C - n q) / m (tests/reference/albers_exact.py),
relative error: cones with a standard parallel 1e-4 to 5 degrees from a pole
(or at it) and the other anywhere on the same side, points 1e-4 to 10 degrees
from that pole, the three selectors; and the same for cones far from a pole.
Usage: tools/bounds/factors_vs_exact.py [BUILD_DIR] [SEED]
(default build/ci, seed 23)"""
import math

import numpy as np

from kernel_tool import SEED, exact, run

rng = np.random.default_rng(SEED)

points = [(0.0, 89.45, 75.48, 1, 89.497, "near")]  # the cone and point of a report
for i in range(600):
    pole = 1.0 if i % 2 else -1.0
    c1 = 0.0 if i % 20 == 0 else 10.0 ** rng.uniform(-4, math.log10(5))
    lat1 = pole * (90 - c1)
    lat2 = pole * float(rng.uniform(1, 89))
    lat0 = float(rng.uniform(-80, 80))
    sel = int(rng.integers(1, 4))
    for _ in range(4):
        points.append((lat0, lat1, lat2, sel, pole * (90 - 10.0 ** rng.uniform(-4, 1)), "near"))
for _ in range(600):
    lat1, lat2 = sorted(rng.uniform(-80, 80, 2))
    points.append((float(rng.uniform(-80, 80)), float(lat1), float(lat2), int(rng.integers(1, 4)),
                   float(rng.uniform(-89.5, 89.5)), "far"))

out = run("albers-scale-factor", ("%r %r %r %d %r\n" % p[:5] for p in points))

worst = {}
scaled = (0.0, None)
for p, k_hex in zip(points, out):
    lat0, lat1, lat2, sel, lat, kind = p
    cone = exact.Cone(lat0, lat1, lat2, sel)
    s = exact.mp.sin(exact.rad(lat))
    m = exact.mp.cos(exact.rad(lat)) / exact.mp.sqrt(1 - cone.e2 * s * s)
    k = exact.mp.sqrt(cone.C - cone.n * cone.q(s)) / abs(m)
    k_lib = float.fromhex(k_hex)
    if not math.isfinite(k_lib):
        continue
    rel = float(abs(k_lib - k) / k)
    if p is points[0]:
        print("cone (89.45, 75.48) at 89.497: relative error of k %.3g" % rel)
    # Next to a pole the latitude's own rounding, half an ulp of about 1.57
    # radians, is a relative change of 1.1e-16 / x in the colatitude x, and
    # k goes as 1 / x there.
    colat = math.radians(90 - abs(lat))
    if kind == "near" and rel / (2e-12 + 2.6e-15 / colat) > scaled[0]:
        scaled = (rel / (2e-12 + 2.6e-15 / colat), p[:5])
    if rel > worst.get(kind, (0.0,))[0]:
        worst[kind] = (rel, p[:5])
print("seed %d, %d points" % (SEED, len(points)))
print("near a pole: largest ratio to 2e-12 + 2.6e-15 / colatitude (radians): %.3g at %s" % scaled)
for kind, (rel, p) in sorted(worst.items()):
    print("%s a pole: largest relative error of k %.3g (lat0, lat1, lat2, selector, lat = %s)"
          % (kind, rel, p))
