#!/usr/bin/env python3
"""Times the albers Python package against pyproj's Transformer.transform on
the same million points (20-70 N, central meridian +-40, the WGS 84 axes),
both directions, side by side in one run, and prints the table of ratios.

Each figure is the minimum over interleaved repetitions: on a shared machine
interference only ever adds time.  Compare ratios within one run only.

Usage: bench/python_vs_pyproj.py [POINTS] [REPETITIONS]
(the albers package must be importable: cmake --build <dir> --target
bench-python sets that up)"""
import os
import platform
import sys
import time

import numpy as np
import pyproj

import albers

A, B = 6378137.0, 6356752.3142  # WGS 84 row, forward column
GOAL = 0.15                     # single-threaded albers / pyproj


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    rng = np.random.default_rng(20261222)
    lat = rng.uniform(20.0, 70.0, n)
    lon = rng.uniform(-136.0, -56.0, n)

    p = albers.Projection(23, -96, 29.5, 45.5, ellipsoid="wgs84")
    geographic = pyproj.CRS.from_proj4(f"+proj=longlat +a={A!r} +b={B!r} +no_defs")
    conic = pyproj.CRS.from_proj4("+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 "
                                  f"+a={A!r} +b={B!r} +x_0=0 +y_0=0 +units=m +no_defs")
    t = pyproj.Transformer.from_crs(geographic, conic, always_xy=True)
    x, y = p.forward(lat, lon)
    out = (np.empty(n), np.empty(n))  # reused: no new memory to allocate and touch
    cores = len(os.sched_getaffinity(0))

    import pandas as pd  # the containers' dispatch, on the same points
    import xarray as xr
    slat, slon = pd.Series(lat), pd.Series(lon)
    xlat, xlon = xr.DataArray(lat, dims="point"), xr.DataArray(lon, dims="point")

    cases = {
        "albers forward, 1 thread": lambda: p.forward(lat, lon, threads=1),
        "albers forward, 1 thread, pandas Series": lambda: p.forward(slat, slon, threads=1),
        "albers forward, 1 thread, xarray DataArray": lambda: p.forward(xlat, xlon, threads=1),
        f"albers forward, {cores} threads": lambda: p.forward(lat, lon),
        "albers forward, 1 thread, into out= arrays": lambda: p.forward(lat, lon, threads=1,
                                                                        out=out),
        "pyproj forward": lambda: t.transform(lon, lat),
        "albers inverse, 1 thread": lambda: p.inverse(x, y, threads=1),
        f"albers inverse, {cores} threads": lambda: p.inverse(x, y),
        "albers inverse, 1 thread, into out= arrays": lambda: p.inverse(x, y, threads=1,
                                                                        out=out),
        "pyproj inverse": lambda: t.transform(x, y, direction="INVERSE"),
    }
    best = dict.fromkeys(cases, float("inf"))
    for _ in range(reps):
        for name, run in cases.items():
            t0 = time.perf_counter()
            run()
            best[name] = min(best[name], time.perf_counter() - t0)

    print(f"machine: {platform.node()}, {cores} CPUs available, {platform.processor() or ''}"
          f" numpy {np.__version__}, pyproj {pyproj.__version__} (PROJ {pyproj.proj_version_str});"
          f" {n} points, minimum of {reps} interleaved runs\n")
    print("| case | ms | ns per point |\n|---|---:|---:|")
    for name, s in best.items():
        print(f"| {name} | {s * 1e3:.1f} | {s * 1e9 / n:.1f} |")
    # What a call costs beside its points: two floats, one-element arrays.
    one = np.array([45.0])
    for name, run in (("two floats", lambda: p.forward(45.0, -100.0)),
                      ("one-element arrays", lambda: p.forward(one, one))):
        t0 = time.perf_counter()
        for _ in range(20000):
            run()
        print(f"| albers forward, {name} (per call) | — | {(time.perf_counter() - t0) / 2e4 * 1e9:.0f} |")
    names = list(cases)
    print("\n| ratio to pyproj | value | goal |\n|---|---:|---|")
    for direction, group in (("forward", names[0:6]), ("inverse", names[6:10])):
        *ours, ref = group
        for name in ours:
            r = best[name] / best[ref]
            goal = f"<= {GOAL}: {'met' if r <= GOAL else 'missed'}" if "1 thread" in name else "—"
            print(f"| {name} | {r:.3f} | {goal} |")


if __name__ == "__main__":
    main()
