#!/usr/bin/python3
"""ALBinv (through the Python package) against PROJ's iterative aea inverse
on PROJ's own plane points: the worst latitude difference in degrees by
latitude band.  PROJ gets the module's angles (every degree times
3.1415926536 / pi, through a pipeline in radians, so that no parameter is
rounded on the way) and the inverse column's axes, so that the difference
is the inverse alone: the truncation of the closed-form series, and near a
pole the latitude's ill-conditioning (the radius is stationary there).
Within 0.1 degree of a pole PROJ's inverse is no reference: it returns the
pole wherever q is within 1e-7 of its pole value.  So that band is also
measured against the latitude PROJ projected, as the last column.
Cones: 4000 random ones with |n| >= 0.01 and parallels at least a degree
apart, plus tangent, polar and the US cone and the worst cone an earlier sample
found, on all three selectors.
Usage: tools/bounds/inverse_vs_proj.py [BUILD_DIR]   (default build/ci)"""
import math
import os
import sys

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build/ci", "python"))
import albers  # noqa: E402
import proj_reference  # noqa: E402
from proj_reference import PI_RATIO  # noqa: E402

INVERSE_AXES = {1: (6378245.0, 6356863.0188), 2: (6378140.0, 6356755.0),
                3: (6378137.0, 6356752.314)}
rng = np.random.default_rng(7)
cones = [(0, 45, 45), (23, 29.5, 45.5), (0, 60, 90), (0, -90, -60), (0, 20, 20), (0, -70, -70),
         (-17.404491033787636, -85.98788596845608, -89.52921120761476)]  # worst found
while len(cones) < 4007:
    lat1, lat2 = (float(v) for v in rng.uniform(-90, 90, 2))
    n = (math.sin(math.radians(lat1)) + math.sin(math.radians(lat2))) / 2
    if abs(lat1 - lat2) >= 1 and abs(n) >= 0.01:
        cones.append((float(rng.uniform(-60, 60)), lat1, lat2))
near_poles = [s * (90 - 10.0 ** -k) for s in (1, -1) for k in (1, 1.5, 2, 2.5, 3)]
lat, lon = np.meshgrid(np.concatenate([np.arange(-90, 90.01, 0.25), near_poles]),
                       [-179.5, -90, 0, 30, 150], indexing="ij")
lat, lon = lat.ravel(), lon.ravel()
BANDS = [(85, "|lat| <= 85"), (89, "85 < |lat| <= 89"), (89.9, "89 < |lat| <= 89.9"),
         (90, "89.9 < |lat| <= 90")]
band = np.searchsorted([b for b, _ in BANDS], np.abs(lat))

worst = np.zeros((len(BANDS), 2))
for lat0, lat1, lat2 in cones:
    for sel, (a, b) in INVERSE_AXES.items():
        t = proj_reference.aea(lat0, lat1, lat2, a, b)
        x, y = t.transform(lon * PI_RATIO, lat * PI_RATIO)
        _, proj_lat = t.transform(x, y, direction="INVERSE")
        ours, _ = albers.albinv(np.asarray(x), np.asarray(y), None, None, lat0, 0, lat1, lat2, sel)
        ok = np.isfinite(x) & np.isfinite(ours)
        for i in range(len(BANDS)):
            m = ok & (band == i)
            if m.any():
                worst[i, 0] = max(worst[i, 0], np.max(np.abs(ours[m] - proj_lat[m] / PI_RATIO)))
                worst[i, 1] = max(worst[i, 1], np.max(np.abs(ours[m] - lat[m])))
print("band                  vs PROJ's inverse   vs the point PROJ projected (degrees)")
for (_, name), (e_proj, e_input) in zip(BANDS, worst):
    print(f"{name:<22}{e_proj:<20.3g}{e_input:.3g}")
