#!/usr/bin/env python3
"""Reads the JSON that `make bench` writes and prints the goals as a table: each figure is the
median of the repetitions (CPU time), each ratio is taken against its reference.

usage: tools/bench_summary.py BENCH.json
"""
import json
import sys

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def medians(path):
    with open(path) as f:
        data = json.load(f)
    found = {}
    for run in data["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") == "median":
            found[run["run_name"]] = run
    return data["context"], found


def cpu_ns(run):
    return run["cpu_time"] * TO_NS[run["time_unit"]]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    context, runs = medians(sys.argv[1])

    def need(name):
        if name not in runs:
            sys.exit(f"bench_summary: no median for {name} (run with --benchmark_repetitions)")
        return runs[name]

    bare = cpu_ns(need("BM_CollisionStep_Bare"))
    system = cpu_ns(need("BM_CollisionStep_System"))
    whole = need("BM_WholeRun_Movement/1000000/iterations:1")
    per_collision = whole["per_collision"] * 1e9
    rows = [
        ("collision step, bare inline loop", f"{bare:.1f} ns", "reference", ""),
        ("collision step as the system runs it", f"{system:.1f} ns", f"{system / bare:.2f}x bare",
         "<= 1.3x"),
        ("whole headless run, per collision", f"{per_collision:.0f} ns",
         f"{per_collision / bare:.1f}x bare", "<= 10x"),
        ("allocations per collision", f"{whole['allocations_per_collision']:.0f}", "", "0"),
        ("collisions that drew a track segment", f"{whole['drawn_fraction'] * 100:.1f} %", "",
         "100 %"),
    ]
    for screen, label in ((0, "confirmation bar"), (1, "full text plane")):
        compose = cpu_ns(need(f"BM_ComposeFrame/screen:{screen}"))
        rows.append((f"compose frame, {label}", f"{compose / 1e3:.0f} us",
                     f"{compose / 1e6:.2f} of 1 ms", ""))
        for scale in (2, 3):
            both = cpu_ns(need(f"BM_ComposeAndScaleFrame/screen:{screen}/scale:{scale}"))
            rows.append((f"compose + scale {scale}x, {label}", f"{both / 1e3:.0f} us",
                         f"{both / 1e6:.2f} of 1 ms", "< 1 ms" if scale == 2 else ""))
    for scale in (2, 3):
        alone = cpu_ns(need(f"BM_ScaleFrame/scale:{scale}"))
        rows.append((f"scale alone {scale}x", f"{alone / 1e3:.0f} us", "", ""))

    print(f"host: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
          f"{context.get('mhz_per_cpu', '?')} MHz; medians of the repetitions, CPU time")
    width = max(len(r[0]) for r in rows)
    print(f"{'figure':<{width}}  {'median':>10}  {'ratio':>16}  goal")
    for name, value, ratio, goal in rows:
        print(f"{name:<{width}}  {value:>10}  {ratio:>16}  {goal}")


if __name__ == "__main__":
    main()
