#!/usr/bin/env python3
"""Throughput of the albers package on a dask.distributed LocalCluster of
1, 2, 4 and 8 worker processes (one thread each, the library on one thread
per block), on points generated on the workers, and the scaling efficiency
T(1) / (w T(w)).

For each cluster the latitudes and longitudes are drawn on the workers and
kept there (persist), so that the timed part is the projection of every
block and a sum per block sent back, not the drawing nor a transfer of the
results.  Each figure is the minimum of REPETITIONS runs; the machine's load
average is printed before and after, since other work on the machine takes
cores from the larger clusters first.

Usage: bench/python_dask_scaling.py [POINTS] [REPETITIONS] [WORKERS...]
(the albers package must be importable: PYTHONPATH=<build>/python)"""
import os
import platform
import sys
import time
import warnings

import numpy as np

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import dask
    import dask.array as da
    import distributed

import albers

CHUNK = 1_000_000
GOAL = 0.7  # scaling efficiency at 8 workers


def load():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.1f} / {five:.1f} / {fifteen:.1f} (1 / 5 / 15 min)"


def tasks(client):
    return client.run_on_scheduler(lambda dask_scheduler: len(dask_scheduler.tasks))


def run(client, p, lat, lon, held):
    """One timed projection, once the scheduler has forgotten the previous
    one (its keys are the same: a result still held would be reused)."""
    while tasks(client) > held:
        time.sleep(0.05)
    x, y = p.forward(lat, lon)
    cpu0 = client.run(time.process_time)
    t0 = time.perf_counter()
    client.compute([x.sum(), y.sum()], sync=True)
    wall = time.perf_counter() - t0
    cpu1 = client.run(time.process_time)
    return wall, sum(cpu1[w] - cpu0[w] for w in cpu0)


def main():
    n = int(float(sys.argv[1])) if len(sys.argv) > 1 else 100_000_000
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    sizes = [int(w) for w in sys.argv[3:]] or [1, 2, 4, 8]
    p = albers.Projection(23, -96, 29.5, 45.5, ellipsoid="wgs84")
    cores = len(os.sched_getaffinity(0))
    print(f"machine: {platform.node()}, {cores} CPUs available; numpy {np.__version__}, "
          f"dask {dask.__version__}, distributed {distributed.__version__}; albers "
          f"{albers.__version__}\n{n:.3g} points (20-70 N, 136-56 W) in blocks of {CHUNK}, "
          f"forward, minimum of {reps} runs\nbefore: {load()}\n")

    # One block in this process, on one thread: the rate a worker can reach.
    rng = np.random.default_rng(1)
    blat, blon = rng.uniform(20, 70, CHUNK), rng.uniform(-136, -56, CHUNK)
    single = min(_timed(lambda: p.forward(blat, blon, threads=1)) for _ in range(5))
    print(f"in-process, one block, 1 thread: {single * 1e9 / CHUNK:.1f} ns per point, "
          f"{CHUNK / single / 1e6:.1f} M points/s\n")

    rows = []
    for workers in sizes:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            cluster = distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                               processes=True, dashboard_address=":0",
                                               memory_limit=0)
        with cluster, distributed.Client(cluster) as client:
            client.wait_for_workers(workers)
            state = da.random.RandomState(20270102)
            lat = state.uniform(20, 70, size=n, chunks=CHUNK)
            lon = state.uniform(-136, -56, size=n, chunks=CHUNK)
            lat, lon = client.persist([lat, lon])
            distributed.wait([lat, lon])
            held = tasks(client)
            best, cpu = min(run(client, p, lat, lon, held) for _ in range(reps))
        rows.append((workers, best, cpu))
        print(f"  {workers} workers: {best:.2f} s, the workers' CPU {cpu:.2f} s ({load()})",
              flush=True)

    walls = {w: t for w, t, _ in rows}
    t1 = walls.get(1)
    print(f"\nafter: {load()}\n")
    print("cores obtained: the workers' CPU time over the wall time; below the number of\n"
          "workers where other work on the machine took the rest\n")
    print("| workers | s | M points/s | ns per point per worker | cores obtained | efficiency |")
    print("|---:|---:|---:|---:|---:|---:|")
    for workers, t, cpu in rows:
        eff = f"{t1 / (workers * t):.2f}" if t1 else "—"
        print(f"| {workers} | {t:.2f} | {n / t / 1e6:.0f} | {t * workers * 1e9 / n:.1f} | "
              f"{cpu / t:.1f} | {eff} |")
    if t1 and 8 in walls:
        eff = t1 / (8 * walls[8])
        print(f"\nscaling efficiency at 8 workers: {eff:.2f} (goal >= {GOAL}: "
              f"{'met' if eff >= GOAL else 'missed'})")


def _timed(fn):
    t0 = time.perf_counter()
    fn()
    return time.perf_counter() - t0


if __name__ == "__main__":
    main()
