"""An Xvfb server of its own on the first free display from :99, for the measuring scripts that
run the window host (measure_startup.py, measure_window_pace.py)."""
import os
import subprocess
import sys
import time


def start_xvfb(work, tool):
    """Starts Xvfb with its log in the folder `work`; returns the process and its DISPLAY, or
    ends the script in the name of `tool` if the server does not answer within ten seconds."""
    display = 99
    while os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
        display += 1
    log = open(os.path.join(work, "xvfb.log"), "w")
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=log, stderr=log)
    for _ in range(200):
        if subprocess.run(["xdpyinfo"], env={**os.environ, "DISPLAY": f":{display}"},
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return xvfb, f":{display}"
        time.sleep(0.05)
    xvfb.kill()
    sys.exit(f"{tool}: Xvfb did not start")
