#!/usr/bin/env python3
"""Draws the README's pictures of the game with the runner (docs/pictures/).

Each picture is one run of the runner; the README shows the command beside
it. The pictures are drawn on the software rasteriser, which gives the same
picture for the same moment, so a test runs them again and fails while a
shipped picture differs from what the runner draws now.

  python3 tools/pictures.py build/bearworld          # draws every picture
  python3 tools/pictures.py build/bearworld --check  # exit 1 when one would change
"""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "docs", "pictures")
ROAD = os.path.join(ROOT, "content", "demo", "whole-game.txt")


def road_with_screenshot(scene, seconds, path):
    """The whole road with a picture taken `seconds` after `scene` first opens."""
    lines = open(ROAD, encoding="utf-8").read().splitlines()
    at = lines.index("scene " + scene)
    lines.insert(at + 1, "%.2f screenshot %s" % (seconds, path))
    return "\n".join(lines) + "\n"


# name: (runner arguments, the timeline it plays or None)
PICTURES = {
    "hub": (["--scene", "hub", "--set", "tutorial=2", "--seconds", "3"], None),
    "level_2": (["--scene", "level_2", "--set", "tutorial=2", "--seconds", "4"], None),
    "pause_german": (["--scene", "hub", "--set", "tutorial=2", "--set", "lang=germany", "--seconds", "3"],
                     "1.0 key down Escape\n1.2 key up Escape\n"),
}
# The four levels from straight above (the runner's --overview), drawn square.
for n in (1, 2, 3, 4):
    PICTURES["level_%d_map" % n] = (["--scene", "level_%d" % n, "--set", "tutorial=2", "--set", "intro_level_%d=1" % n,
                                     "--seconds", "1", "--overview"], None)
MAP_SIZE = "960x960"

# The turtle's fight, from the whole road: the picture is taken by a line of
# the road itself, so the run's last frame is not the picture. The road taps
# screen points, so it plays at the screen size it was written for.
FIGHT = ("turtle_fight", "level_4", 65.5)
SIZE = "960x540"


def draw(runner, folder):
    """Draws every picture into `folder`; the names written."""
    written = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, (args, timeline) in PICTURES.items():
            out = os.path.join(folder, name + ".png")
            size = MAP_SIZE if "--overview" in args else SIZE
            cmd = [runner, "--quiet", "--fresh", "--data", os.path.join(tmp, name), "--size", size,
                   "--screenshot", out] + args
            os.makedirs(os.path.join(tmp, name))
            if timeline:
                path = os.path.join(tmp, name + ".txt")
                open(path, "w", encoding="utf-8").write(timeline)
                cmd += ["--input", path]
            subprocess.run(cmd, check=True)
            written.append(name)
        name, scene, seconds = FIGHT
        out = os.path.join(folder, name + ".png")
        path = os.path.join(tmp, name + ".txt")
        open(path, "w", encoding="utf-8").write(road_with_screenshot(scene, seconds, out))
        os.makedirs(os.path.join(tmp, name))
        subprocess.run([runner, "--quiet", "--fresh", "--data", os.path.join(tmp, name), "--input", path],
                       check=True)
        written.append(name)
    return written


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("runner", help="the bearworld runner to draw with")
    ap.add_argument("--check", action="store_true", help="exit 1 when a shipped picture would change")
    a = ap.parse_args()
    if not a.check:
        os.makedirs(OUT, exist_ok=True)
        for name in draw(a.runner, OUT):
            print("wrote docs/pictures/%s.png" % name)
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        changed = [n for n in draw(a.runner, tmp)
                   if not os.path.exists(os.path.join(OUT, n + ".png"))
                   or not filecmp.cmp(os.path.join(tmp, n + ".png"), os.path.join(OUT, n + ".png"), shallow=False)]
    for n in changed:
        print("docs/pictures/%s.png differs from what the runner draws now; "
              "run: python3 tools/pictures.py build/bearworld" % n, file=sys.stderr)
    return 1 if changed else 0


if __name__ == "__main__":
    sys.exit(main())
