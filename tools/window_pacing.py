#!/usr/bin/env python3
"""Frame pacing in the window: each level's demo played for a minute in a
1280x720 window on a virtual X server, and the frames per second and the
worst frame the window measured.

    python3 tools/window_pacing.py [--runner build/bearworld] [--seconds 60]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

LEVELS = ["level_1", "level_2", "level_3", "level_4"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runner", default=os.path.join(here, "..", "build", "bearworld"))
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--size", default="1280x720")
    args = parser.parse_args()
    print(f"{'level':10} {'frames':>7} {'fps':>7} {'worst ms':>9}  drawn")
    for level in LEVELS:
        with tempfile.TemporaryDirectory() as folder:
            report = os.path.join(folder, "report.json")
            command = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", args.runner, "--window",
                       "--window-size", args.size, "--demo", level, "--seconds", str(args.seconds),
                       "--data", folder, "--report", report, "--quiet"]
            done = subprocess.run(command, stdin=subprocess.DEVNULL)
            if done.returncode != 0:
                print(f"{level}: the runner ended with status {done.returncode}", file=sys.stderr)
                return 1
            with open(report) as f:
                w = json.load(f)["window"]
            print(f"{level:10} {w['frames']:7d} {w['fps']:7.2f} {w['worstFrameMs']:9.2f}  {w['drawn']}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
