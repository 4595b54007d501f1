#!/usr/bin/env python3
"""A run of the window host at a pace, under Xvfb, counted from outside: the run's record
(--record) grows by one row a collision and reaches the file a buffer at a time, so each moment
the file grows is an exact count of collisions (its complete rows) at a moment known to the
file's polling interval. Prints the collisions in every ten seconds from the first growth, and
how far the run is behind the pace at the end.

usage: tools/measure_window_pace.py ZEPHA_BINARY [SECONDS] [PACE]
"""
import os
import subprocess
import sys
import tempfile
import time

from xvfb_display import start_xvfb

POLL_SECONDS = 0.01
FORM = "1,10,5,1,90,0,1,1000000"  # movement mode, a million collisions
SEED = "7"


def rows(path):
    try:
        with open(path, "rb") as record:
            return record.read().count(b"\n")
    except FileNotFoundError:
        return 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    pace = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    with tempfile.TemporaryDirectory() as work:
        xvfb, display = start_xvfb(work, "measure_window_pace")
        record = os.path.join(work, "run.csv")
        program = subprocess.Popen(
            [binary, "--no-settings", "--seed", SEED, "--speed", str(pace), "--inputs", FORM, "--go",
             "--record", record],
            env={**os.environ, "DISPLAY": display, "SDL_AUDIODRIVER": "dummy"},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        growths = []  # (moment, complete rows) each time the file grew
        last = 0
        try:
            deadline = time.monotonic() + seconds + 30.0
            while time.monotonic() < deadline:
                count = rows(record)
                if count != last:
                    last = count
                    growths.append((time.monotonic(), count))
                    if growths[-1][0] - growths[0][0] >= seconds + 2.0:
                        break
                time.sleep(POLL_SECONDS)
        finally:
            program.terminate()
            program.wait()
            xvfb.terminate()
            xvfb.wait()
    if len(growths) < 2:
        sys.exit("measure_window_pace: the record did not grow")
    start_at, start_rows = growths[0]
    previous = 0
    for tenth in range(10, int(seconds) + 1, 10):
        at, count = min(growths, key=lambda g: abs(g[0] - start_at - tenth))
        print(f"{count - start_rows} collisions in {at - start_at:.1f} s "
              f"({(count - start_rows) / (at - start_at):.2f} a second; "
              f"{count - start_rows - previous} in this stretch)")
        previous = count - start_rows
    behind = [(at - start_at) * pace - (count - start_rows) for at, count in growths]
    print(f"{len(growths)} growths of the record; behind the pace by {behind[-1]:.1f} collisions at "
          f"{growths[-1][0] - start_at:.1f} s, {max(behind):.1f} at most")


if __name__ == "__main__":
    main()
