#!/usr/bin/env python3
"""Time from starting the window host to the first frames it shows, under Xvfb, measured from
outside: tools/present_probe.c is preloaded and logs every present with its monotonic time, and
the launch time is taken just before the process is spawned (so fork and exec are included).

Two figures per run: the first present of all (the window's first frame, before the program
has drawn), and the first present of the program's own screen (the form, at least a tenth of
the frame lit). Prints each run and the medians.

usage: tools/measure_startup.py ZEPHA_BINARY [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from xvfb_display import start_xvfb

LIT_PROGRAM_SCREEN = 640 * 400 // 10
WAIT_SECONDS = 5.0


def one_run(binary, probe, display, work):
    log_path = os.path.join(work, "presents.log")
    if os.path.exists(log_path):
        os.remove(log_path)
    env = {**os.environ, "DISPLAY": display, "LD_PRELOAD": probe, "ZEPHA_PROBE_LOG": log_path}
    launched = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    zepha = subprocess.Popen([binary, "--seed", "1", "--scale", "2"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first = program_screen = None
    deadline = time.monotonic() + WAIT_SECONDS
    while program_screen is None and time.monotonic() < deadline:
        time.sleep(0.02)
        if not os.path.exists(log_path):
            continue
        with open(log_path) as log:
            for line in log:
                _, when, lit = line.split()
                elapsed_ms = (int(when) - launched) / 1e6
                if first is None:
                    first = elapsed_ms
                if program_screen is None and int(lit) >= LIT_PROGRAM_SCREEN:
                    program_screen = elapsed_ms
    zepha.kill()
    zepha.wait()
    if first is None or program_screen is None:
        sys.exit("measure_startup: the window showed no program screen")
    return first, program_screen


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "present_probe.c")
    with tempfile.TemporaryDirectory() as work:
        probe = os.path.join(work, "present_probe.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", probe, source, "-ldl"], check=True)
        xvfb, display = start_xvfb(work, "measure_startup")
        try:
            results = [one_run(binary, probe, display, work) for _ in range(runs)]
        finally:
            xvfb.kill()
            xvfb.wait()
    for first, program_screen in results:
        print(f"first present {first:.1f} ms, program screen {program_screen:.1f} ms")
    print(f"median of {runs}: first present {statistics.median(r[0] for r in results):.1f} ms, "
          f"program screen {statistics.median(r[1] for r in results):.1f} ms")


if __name__ == "__main__":
    main()
