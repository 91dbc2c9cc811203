#!/usr/bin/python3
"""ALB (through the Python package) against PROJ's aea through pyproj on
the same axes and the same degrees: the worst distance in metres by |n| bin.
The ten-decimal pi makes every angle 3.3e-12 too large, which moves a point
by that fraction of its distance from the apex, so the gap grows as 1/|n|.
Cones whose parallels PROJ's own straight quotient for n cannot resolve
(4 eps / |sin phi1 - sin phi2| times the radius beyond 2e-5 m) are left out.
Usage: tools/bounds/forward_vs_proj.py [BUILD_DIR]   (default build/ci)"""
import math
import os
import sys

import numpy as np
import pyproj

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build/ci", "python"))
import albers  # noqa: E402

AXES = {1: (6378245.0, 6356863.0188), 2: (6378140.0, 6356755.2882), 3: (6378137.0, 6356752.3142)}
rng = np.random.default_rng(5)
cones = [(-68, 88.5), (0.5, 1.0), (-10, 10.5), (-9.2, 9.3), (5, 6), (20, 25), (29.5, 45.5),
         (60, 89.5), (-45, 46)]
cones += [tuple(rng.uniform(-90, 90, 2)) for _ in range(1600)]
cones += [(a, -a + d) for a, d in zip(rng.uniform(-89, 89, 200), 10.0 ** rng.uniform(-4, 1, 200))]
lat, dl = np.meshgrid(np.arange(-80, 80.1, 2.5), np.arange(-175, 175.1, 12.5), indexing="ij")
lat, dl = lat.ravel(), dl.ravel()

BINS = [(0.2, 2), (0.1, 0.2), (0.01, 0.1), (1e-3, 0.01), (0, 1e-3)]
worst = {}
ratio = (0.0, None)  # against the stated bound 0.2 mm + 5e-5 m / |n|
for lat1, lat2 in cones:
    lat1, lat2 = float(lat1), float(lat2)
    lat0, lon0 = float(rng.uniform(-80, 80)), float(rng.uniform(-180, 180))
    sel = int(rng.integers(1, 4))
    a, b = AXES[sel]
    gap = abs(math.sin(math.radians(lat1)) - math.sin(math.radians(lat2)))
    if gap == 0 or 4 * 2.0 ** -52 / gap * 2e7 * math.pi > 2e-5:
        continue
    geo = pyproj.CRS.from_proj4(f"+proj=longlat +a={a!r} +b={b!r} +no_defs")
    aea = pyproj.CRS.from_proj4(f"+proj=aea +lat_0={lat0!r} +lon_0={lon0!r} +lat_1={lat1!r} "
                                f"+lat_2={lat2!r} +a={a!r} +b={b!r} +no_defs")
    rx, ry = pyproj.Transformer.from_crs(geo, aea, always_xy=True).transform(lon0 + dl, lat)
    x, y = albers.Projection(lat0, lon0, lat1, lat2, ellipsoid=sel).forward(lat, lon0 + dl)
    # Longitudes within +-180: past it the two wrap by different turns.
    ok = np.isfinite(x) & np.isfinite(rx) & (np.abs(lon0 + dl) < 180)
    if not ok.any():
        continue
    e = float(np.max(np.hypot(x - rx, y - ry)[ok]))
    n = abs(math.sin(math.radians(lat1)) + math.sin(math.radians(lat2))) / 2
    k = next(i for i, (lo, hi) in enumerate(BINS) if lo <= n < hi)
    if e / (2e-4 + 5e-5 / n) > ratio[0]:
        ratio = (e / (2e-4 + 5e-5 / n), (lat0, lat1, lat2, sel))
    if e > worst.get(k, (0.0,))[0]:
        worst[k] = (e, n, (lat0, lat1, lat2, sel))
for k in sorted(worst):
    e, n, c = worst[k]
    print("|n| in [%g, %g): max %.3g m (n = %.3g, cone %s)" % (*BINS[k], e, n, c))
print("largest share of the bound 0.2 mm + 5e-5 m / |n|: %.3f (cone %s)" % ratio)
