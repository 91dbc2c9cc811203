#!/usr/bin/env python3
"""Times the albers command against PROJ's proj command on the same million
points, same projection, full output precision, side by side in one run.

Usage: bench/cli_vs_proj.py ALBERS_BINARY [POINTS]"""
import os
import random
import subprocess
import sys
import tempfile
import time

DEF = dict(lat0=23.0, lon0=-96.0, lat1=29.5, lat2=45.5)  # WGS 84 axes
PROJ = ["proj", "-f", "%.17g", "+proj=aea", "+lat_0=23", "+lon_0=-96", "+lat_1=29.5",
        "+lat_2=45.5", "+a=6378137", "+b=6356752.3142", "+x_0=0", "+y_0=0"]


def best_of(cmd, path, runs=3):
    best = float("inf")
    for _ in range(runs):
        with open(path, "rb") as f:
            t0 = time.perf_counter()
            subprocess.run(cmd, stdin=f, stdout=subprocess.DEVNULL, check=True)
            best = min(best, time.perf_counter() - t0)
    return best


def main():
    albers = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = random.Random(20261221)
    pts = [(rng.uniform(20, 70), rng.uniform(-136, -56)) for _ in range(n)]
    with tempfile.TemporaryDirectory() as d:
        latlon, lonlat = os.path.join(d, "latlon.txt"), os.path.join(d, "lonlat.txt")
        with open(latlon, "w") as f:
            f.writelines(f"{a:.9f} {b:.9f} id{i}\n" for i, (a, b) in enumerate(pts))
        with open(lonlat, "w") as f:
            f.writelines(f"{b:.9f} {a:.9f} id{i}\n" for i, (a, b) in enumerate(pts))
        ours = [albers, "--lat0", "23", "--lon0", "-96", "--lat1", "29.5", "--lat2", "45.5",
                "--ellipsoid", "wgs84"]
        t_ours = best_of(ours, latlon)
        t_proj = best_of(PROJ, lonlat)
    print(f"{n} points, {os.cpu_count()} CPUs: albers {t_ours:.3f} s, proj {t_proj:.3f} s, "
          f"albers is {t_proj / t_ours:.1f}x faster")


if __name__ == "__main__":
    main()
