#!/usr/bin/env python3
"""Reads a Google Benchmark JSON file and prints the table of ratios that the
project's speed goals are stated in (per-point times, same run).

Each benchmark's time is the minimum over its repetitions: the machines this
runs on are shared, and interference only ever adds time, so the minimum is
the steadiest estimate of what the code itself costs (medians of the same
runs moved the ALB ratio by 0.4 between consecutive reports).  A file with
aggregates only falls back to the medians."""
import json
import sys


def per_point_ns(path):
    with open(path) as f:
        data = json.load(f)
    minima, medians = {}, {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"]).split("/")[0]
        items = b.get("items_per_second")
        if not items:
            continue
        ns = 1e9 / items
        if b.get("run_type") == "iteration":
            minima[name] = min(minima.get(name, ns), ns)
        elif b.get("aggregate_name") == "median":
            medians[name] = ns
    return data.get("context", {}), minima or medians


GOALS = [
    # (label, ours, theirs, limit): ours / theirs must be at most limit
    ("batch forward / PROJ proj_trans forward", "BM_ProjectionForwardBatch", "BM_ProjTransForward", 0.5),
    ("batch forward / elementary-function floor", "BM_ProjectionForwardBatch", "BM_FloorForward", 1.3),
    ("batch inverse / PROJ proj_trans inverse", "BM_ProjectionInverseBatch", "BM_ProjTransInverse", 0.15),
    ("ALB per call (cone included) / PROJ proj_trans forward", "BM_ALB", "BM_ProjTransForward", 0.8),
    ("ALBinv per call (cone included) / PROJ proj_trans inverse", "BM_ALBinv", "BM_ProjTransInverse", 0.5),
    ("ALB / GeographicLib Forward", "BM_ALB", "BM_GeographicLibForward", 1.0),
    ("ALBinv / GeographicLib Reverse", "BM_ALBinv", "BM_GeographicLibReverse", 1.0),
    ("single forward / GeographicLib Forward", "BM_ProjectionForwardSingle", "BM_GeographicLibForward", 1.0),
    ("single inverse / GeographicLib Reverse", "BM_ProjectionInverseSingle", "BM_GeographicLibReverse", 1.0),
    ("batch forward, all cores / PROJ proj_trans forward", "BM_ProjectionForwardParallel", "BM_ProjTransForward", 1.0),
]

# Shown as shares, with no goal: the floating-point isolation's part of a call.
SHARES = [
    ("FP isolation / ALB call", "BM_FpIsolation", "BM_ALB"),
    ("batch forward / floor with the library's own functions", "BM_ProjectionForwardBatch",
     "BM_FloorForwardOwnFunctions"),
    ("own-function floor / platform floor", "BM_FloorForwardOwnFunctions", "BM_FloorForward"),
]


def main():
    context, t = per_point_ns(sys.argv[1])
    print(f"machine: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs "
          f"at {context.get('mhz_per_cpu', '?')} MHz, {context.get('date', '')}")
    print()
    print("| benchmark | ns per point |")
    print("|---|---:|")
    for name, ns in sorted(t.items()):
        print(f"| {name[3:]} | {ns:.1f} |")
    print()
    print("| goal | ratio | limit | met |")
    print("|---|---:|---:|---|")
    for label, ours, theirs, limit in GOALS:
        if ours in t and theirs in t:
            r = t[ours] / t[theirs]
            print(f"| {label} | {r:.2f} | {limit:g} | {'yes' if r <= limit else 'no'} |")
    for label, part, whole in SHARES:
        if part in t and whole in t:
            print(f"| {label} | {t[part] / t[whole]:.3f} | — | — |")


if __name__ == "__main__":
    main()
