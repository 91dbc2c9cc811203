#!/usr/bin/python3
"""ALB (through the Python package, which carries its bits) against an exact
evaluation of the same formulas (tests/reference/albers_exact.py, mpmath):
the worst |dx|, |dy| in metres by |n| bin, away from the poles and at them,
by sine gap between the parallels, and near the apex of cones with a
parallel near or at a pole.
Usage: tools/bounds/forward_vs_exact.py [BUILD_DIR] [SEED]
(default build/ci, seed 12)"""
import math
import os
import sys

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "reference"))
sys.path.insert(0, os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build/ci", "python"))
import albers  # noqa: E402
import albers_exact as exact  # noqa: E402

rng = np.random.default_rng(int(sys.argv[2]) if len(sys.argv) > 2 else 12)
# (lat0, lat1, lat2): cones across the equator with small n, tangent at the
# equator's edge, polar and near-tangent, then random and nearly symmetric.
hard = [(-29, -68, 88.5), (74.4, -45, 46), (72.1, 61.10506379765317, -61.1049562351477),
         (13.59, 89.43690902099641, -89.23970588081517), (0, 0.001, 0.001), (0, 89.9999, 90),
         (40, 45, 45.0000000000003), (0, -10, 10.5), (20, 20, 25), (0, 5, 6),
         (0, 75, 80), (0, 55.04, 56.66), (0, 60, -90), (0, -60, 90), (0, 80, -90), (0, -80, 90)]
cones = [(c, sel) for c in hard for sel in (1, 2, 3)]
cones += [(tuple(rng.uniform(-89.9, 89.9, 3)), 0) for _ in range(300)]
cones += [((float(rng.uniform(-80, 80)), a, -a + d), 0)
          for a, d in zip(rng.uniform(-89, 89, 200), 10.0 ** rng.uniform(-5, 0, 200))]
# Sines 2^-6 to 2^-3 apart, on one side of the equator.
for _ in range(300):
    gap, side = 2.0 ** rng.uniform(-6, -3), rng.choice([-1.0, 1.0])
    s1 = rng.uniform(0, 1 - gap)
    cones.append(((float(rng.uniform(-80, 80)), side * math.degrees(math.asin(s1)),
                   side * math.degrees(math.asin(s1 + gap))), 0))
LATS = (-90, -89.99, -80, -60, -30, -5, 0, 10, 45, 70, 85, 89.99, 90)
LONS = (-179.9, -90, -10, 0, 45, 135, 179.9)

rows = []
general = (0.0, None, None)
for (lat0, lat1, lat2), sel in cones:  # sel 0: a random selector
    n = abs(math.sin(math.radians(lat1)) + math.sin(math.radians(lat2))) / 2
    sel = sel or int(rng.integers(1, 4))
    p = albers.Projection(lat0, 0, lat1, lat2, ellipsoid=sel)
    inner = pole = 0.0
    for lat in LATS:
        for lon in LONS:
            x, y = p.forward(float(lat), lon)
            if not math.isfinite(x):
                continue
            X, Y = exact.forward(float(lat), lon, lat0, 0, lat1, lat2, sel)
            d = max(float(abs(x - X)), float(abs(y - Y)))
            if abs(lat) == 90:
                pole = max(pole, d)
            else:
                inner = max(inner, d)
    rows.append((n, inner, pole, (lat0, lat1, lat2, sel)))
    n_exact = abs(float(exact.Cone(lat0, lat1, lat2, sel).n))
    r = max(inner, pole) / (3e-7 + 3.5e-9 / n_exact)
    if r > general[0]:
        general = (r, n_exact, (lat0, lat1, lat2, sel))

for lo, hi in [(0.2, 2), (0.01, 0.2), (1e-4, 0.01), (1e-6, 1e-4), (0, 1e-6)]:
    b = [r for r in rows if lo <= r[0] < hi]
    if b:
        w = max(b, key=lambda r: r[1])
        wp = max(b, key=lambda r: r[2])
        print("|n| in [%g, %g): %d cones; max %.3g m (n = %.3g, cone %s); at the poles %.3g m (cone %s)"
              % (lo, hi, len(b), w[1], w[0], w[3], wp[2], wp[3]))

print("largest ratio to 3e-7 m + 3.5e-9 m / |n|: %.3g (n = %.3g, cone %s)" % general)

# Near the apex.  A cone with a parallel near a pole brings the image of
# that pole close to the apex (its radius is about the parallel's
# colatitude times a sqrt(1 - n)), where rho = a sqrt(C - n q) / n is
# the square root of a vanishing difference: the rounding of C, a few eps,
# becomes an error of about a^2 eps / (n^2 rho) in rho, and at most of about
# a sqrt(eps) / n where the difference is itself of the order of eps.
# Swept: one parallel at a colatitude from 1e-4 to 5 degrees, the other
# likewise or at 30, 60, 100 or 150 degrees of colatitude, both hemispheres,
# points from 30 degrees to the pole itself.
EPS = 2.0 ** -52
COLATITUDES = [0.0] + [10.0 ** -k for k in (0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4)] + [3, 5]
ratio, largest = (0.0, None), (0.0, None)
for s in (1, -1):
    for i, c1 in enumerate(COLATITUDES):
        for c2 in COLATITUDES[i:] + [30, 60, 100, 150]:
            lat0, sel = float(rng.uniform(-80, 80)), int(rng.integers(1, 4))
            lat1, lat2 = s * (90 - c1), s * (90 - c2)
            p = albers.Projection(lat0, 0, lat1, lat2, ellipsoid=sel)
            cone = exact.Cone(lat0, lat1, lat2, sel)
            for lat in [s * (90 - c) for c in (0, 1e-4, 1e-3, 0.01, 0.1, 1, 10, 30, 60)]:
                for lon in (-179.9, 0, 60):
                    x, y = p.forward(lat, lon)
                    X, Y = exact.forward(lat, lon, lat0, 0, lat1, lat2, sel)
                    d = max(float(abs(x - X)), float(abs(y - Y)))
                    rho = math.hypot(float(X), float(cone.rho0 - Y))
                    n = float(cone.n)
                    r = d / (3e-7 + float(cone.a) ** 2 * EPS / (n * n * rho))
                    if r > ratio[0]:
                        ratio = (r, (lat1, lat2, sel, lat, lon, d, rho))
                    if d > largest[0]:
                        largest = (d, (lat1, lat2, sel, lat, lon, rho))
print("near the apex: largest ratio to 3e-7 m + a^2 eps / (n^2 rho): %.3g "
      "(parallels %s, %s, selector %d, point %s, %s: %.3g m at rho %.4g m)" % (ratio[0], *ratio[1]))
print("near the apex: largest difference %.3g m (parallels %s, %s, selector %d, point %s, %s, "
      "rho %.3g m)" % (largest[0], *largest[1]))
