#!/usr/bin/env python3
"""Times `albers geojson` against GDAL's `ogr2ogr -f GeoJSON -t_srs` on the
same GeoJSON file of about a million positions (real outlines: the us-atlas
states and counties of tests/cli/fixtures, repeated), same definition, side
by side in one run, alternating, best of three each; peak resident memory
of each from GNU time (Debian's time).  Also a text sequence of the same
features, whose memory does not grow with the stream.

Usage: bench/geojson_vs_ogr2ogr.py ALBERS_BINARY [POSITIONS]"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUTLINES = os.path.join(HERE, "..", "tests", "cli", "fixtures", "us_outlines.geojson")
CONUS = "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80 +units=m"


def count(coords):
    if isinstance(coords[0], (int, float)):
        return 1
    return sum(count(c) for c in coords)


def timed(cmd, out, stdin=None):
    """(seconds, peak KiB) of one run; its standard output (albers') or the
    file it writes (ogr2ogr's) is `out`, on the same disk for both."""
    with tempfile.TemporaryDirectory() as d:
        peak = os.path.join(d, "peak")
        with open(stdin, "rb") if stdin else open(os.devnull, "rb") as f, open(out, "wb") as o:
            t0 = time.perf_counter()
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, "-q", *cmd], stdin=f,
                           stdout=o, stderr=subprocess.DEVNULL, check=True)
            t = time.perf_counter() - t0
        with open(peak) as g:
            return t, int(g.read().split()[-1])


def main():
    albers = sys.argv[1]
    want = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    with open(OUTLINES, encoding="utf-8") as f:
        features = json.load(f)["features"]
    per_copy = sum(count(f["geometry"]["coordinates"]) for f in features)
    copies = -(-want // per_copy)
    with tempfile.TemporaryDirectory() as d:
        path, seq = os.path.join(d, "layer.geojson"), os.path.join(d, "layer.geojsons")
        with open(path, "w") as f, open(seq, "w") as s:
            f.write('{"type":"FeatureCollection","features":[\n')
            for i in range(copies):
                for j, feat in enumerate(features):
                    text = json.dumps(feat)
                    f.write(("" if i == j == 0 else ",\n") + text)
                    s.write("\x1e" + text + "\n")
            f.write("\n]}\n")
        size = os.path.getsize(path)
        out = os.path.join(d, "ogr.geojson")
        ours = [albers, "geojson", "--proj", CONUS, path]
        ours_seq = [albers, "geojson", "--proj", CONUS]
        ogr = ["ogr2ogr", "-f", "GeoJSON", "-s_srs", "+proj=longlat +ellps=GRS80", "-t_srs", CONUS,
               "-lco", "COORDINATE_PRECISION=15", out, path]
        best = {"albers": (1e9, 0), "ogr2ogr": (1e9, 0), "albers seq": (1e9, 0)}
        for _ in range(3):
            for name, cmd, stdin in (("albers", ours, None), ("ogr2ogr", ogr, None),
                                     ("albers seq", ours_seq, seq)):
                if os.path.exists(out):
                    os.remove(out)
                t, kib = timed(cmd, out if name != "ogr2ogr" else os.path.join(d, "log"), stdin)
                best[name] = (min(best[name][0], t), max(best[name][1], kib))
    positions = copies * per_copy
    a, o, q = best["albers"], best["ogr2ogr"], best["albers seq"]
    print(f"{positions} positions, {copies * len(features)} features, {size / 1e6:.1f} MB, "
          f"{os.cpu_count()} CPUs, best of 3:")
    print(f"  albers geojson           {a[0]:7.3f} s  peak {a[1] / 1024:7.1f} MiB")
    print(f"  ogr2ogr -f GeoJSON       {o[0]:7.3f} s  peak {o[1] / 1024:7.1f} MiB")
    print(f"  albers geojson, RS seq.  {q[0]:7.3f} s  peak {q[1] / 1024:7.1f} MiB")
    print(f"  albers geojson is {o[0] / a[0]:.1f}x faster than ogr2ogr")


if __name__ == "__main__":
    main()
