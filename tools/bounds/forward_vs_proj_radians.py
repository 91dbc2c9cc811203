#!/usr/bin/python3
"""ALB (through the Python package) against PROJ's aea on the same axes and
the same radians: PROJ gets every angle times 3.1415926536 / pi through a
pipeline in radians (pyproj.Proj would round the parameters of a string to
fewer digits on the way to a CRS), so the two evaluate the same formulas and
differ by rounding alone.  The worst distance in metres by |n| bin, to 89
degrees of latitude and beyond.  Cones with both parallels within 5 degrees
of one pole are left out: near the apex both carry the rounding of C (the
README's apex bound, tools/bounds/forward_vs_exact.py).
Usage: tools/bounds/forward_vs_proj_radians.py [BUILD_DIR]   (default build/ci)"""
import math
import os
import sys

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build/ci", "python"))
import albers  # noqa: E402
import proj_reference  # noqa: E402
from proj_reference import PI_RATIO  # noqa: E402

AXES = {1: (6378245.0, 6356863.0188), 2: (6378140.0, 6356755.2882), 3: (6378137.0, 6356752.3142)}
rng = np.random.default_rng(3)
cones = [(0, 45, 45), (23, 29.5, 45.5), (0, 20, 20)]
while len(cones) < 6000:
    lat1, lat2 = (float(v) for v in rng.uniform(-90, 90, 2))
    n = (math.sin(math.radians(lat1)) + math.sin(math.radians(lat2))) / 2
    polar = abs(lat1) > 85 and abs(lat2) > 85 and lat1 * lat2 > 0
    if abs(lat1 - lat2) >= 1 and abs(n) >= 0.01 and not polar:
        cones.append((float(rng.uniform(-60, 60)), lat1, lat2))
lat, lon = np.meshgrid(np.concatenate([np.arange(-90, 90.01, 0.5), [89.999, -89.999]]),
                       [-179.9, -120, -45, 0, 60, 179.9], indexing="ij")
lat, lon = lat.ravel(), lon.ravel()
BINS = [(0.4, 2), (0.1, 0.4), (0.01, 0.1)]
worst = {}
for lat0, lat1, lat2 in cones:
    sel = int(rng.integers(1, 4))
    a, b = AXES[sel]
    t = proj_reference.aea(lat0, lat1, lat2, a, b)
    rx, ry = t.transform(lon * PI_RATIO, lat * PI_RATIO)
    x, y = albers.Projection(lat0, 0, lat1, lat2, ellipsoid=sel).forward(lat, lon)
    ok = np.isfinite(rx) & np.isfinite(x)
    e = np.hypot(x - rx, y - ry)
    n = abs(math.sin(math.radians(lat1)) + math.sin(math.radians(lat2))) / 2
    k = next(i for i, (lo, hi) in enumerate(BINS) if lo <= n < hi)
    for band, m in (("|lat| <= 89", ok & (np.abs(lat) <= 89)), ("|lat| > 89", ok & (np.abs(lat) > 89))):
        if m.any() and float(e[m].max()) > worst.get((k, band), (0.0,))[0]:
            worst[(k, band)] = (float(e[m].max()), n, (lat0, lat1, lat2, sel))
for (k, band), (e, n, cone) in sorted(worst.items()):
    print("|n| in [%g, %g), %s: max %.3g m (n = %.3g, cone %s)" % (*BINS[k], band, e, n, cone))
