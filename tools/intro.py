#!/usr/bin/env python3
"""Writes the first-run intro's set into content/scenes/intro.json.

The intro is four scenes, each a fade, a camera move and three captions
(intro_1 .. intro_12). This script owns what those scenes show: the
"Intro Set" (the bears' village, the cages under the storm, the little bear
and the bird on the tracks, the lands that wait) and the moves of the
"Camera Rig", whose clips "intro_cam_0" .. "intro_cam_3" key the rig's own
position and rotation; the main camera rides on the rig. Every other object
of the scene (the language list, the captions, the fade) is left as it
is, but for the meadow's size.

Usage:
  python3 tools/intro.py          # write the scene
  python3 tools/intro.py --check  # exit 1 when the written scene would change
"""
import math
import os
import sys

from generated import scene_writer_main
from levels import obj, r
from set_pieces import facing, figure, house, ring, thing, tree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE = os.path.join(ROOT, "content", "scenes", "intro.json")
# The meadow's width: its edge lies near the camera's far limit.
MEADOW = 1600
# The length of each camera move: the scene's taps wait for it to end.
CLIP_LENGTH = 6

BEAR_LOOKS = ["bear_brown", "bear_polar", "bear_panda", "bear", "bear_brown", "bear_panda", "bear_polar", "bear"]


def village():
    """Scene 0: the quiet village, its bears round the honey pot."""
    cx, cz = 0.0, 16.0
    parts = []
    # The houses leave the south open: the camera comes in that way.
    for i, x, z in ring(cx, cz, 9, 5, math.pi + math.pi / 5):
        parts.append(house("House %d" % i, x, z, facing((x, 0, z), (cx, 0, cz))))
    parts.append(thing("Honey Pot", "pot", [cx, 0.6, cz], [1.2, 1.2, 1.2], "hat_crown"))
    for i, x, z in ring(cx, cz, 3, 8):
        parts.append(figure("Bear %d" % i, "bear_small", [x, 0.27 * 1.6, z], BEAR_LOOKS[i],
                            yaw=facing((x, 0, z), (cx, 0, cz)), scale=1.6))
    # No tree stands on the camera's way in from the south.
    for i, x, z in ring(cx, cz, 17, 9, 0.65):
        parts.append(tree("Tree %d" % i, x, z))
    parts.append(thing("Windmill", "windmill", [cx + 12, 0, cz + 8], [1, 1, 1], "wood"))
    return obj("Village", None, children=parts)


CAGES = (70.0, -50.0)


def storm():
    """Scene 1: far away, the eight friends caged, their captors round them,
    the storm still hanging over them."""
    cx, cz = CAGES
    parts = []
    for i in range(8):
        x, z = cx - 10.5 + 3 * i, cz + (0.8 if i % 2 else -0.8)
        parts.append(obj("Cage %d" % i, None, children=[
            thing("Bars", "cage_bars", [x, 0, z], [1, 1, 1], "cage"),
            thing("Roof", "cage_roof", [x, 2, z], [1, 1, 1], "wood"),
            # On the cage's floor (0.1 thick): the bear's feet reach 0.27 below it.
            figure("Bear", "bear_small", [x, 0.37, z], BEAR_LOOKS[i], yaw=180),
        ]))
    captors = [("dark_rabbit", "darkrabbit"), ("evil_turtle", "evilturtle"), ("fennec", "evilfennec"),
               ("penguin", "evilpenguin"), ("snow_monster", "snowmonster"), ("crocodile", "crocodilemonster")]
    for i, (m, material) in enumerate(captors):
        x, z = cx - 9 + 3.6 * i, cz - 4.5
        parts.append(figure("Captor %d" % i, m, [x, 0, z], material, yaw=180 + (i - 2.5) * 8))
    for i, x, z in ring(cx, cz, 6, 7, 0.4):
        parts.append(thing("Cloud %d" % i, "sphere", [x, 12 + (i % 3), z + 4], [11, 3, 8], "rock"))
    return obj("Cages", None, children=parts)


HERO = (-50.0, -40.0)


def tracks():
    """Scene 2: the little bear, the bird at its side, and the tracks it
    follows away from home."""
    hx, hz = HERO
    parts = [
        figure("Little Bear", "bear_small", [hx, 0.27 * 2, hz], "bear_brown", yaw=15, scale=2),
        figure("Dodora", "dodora", [hx + 1.1, 1.9, hz + 0.2], "hat_flower", yaw=-20, scale=1.4),
    ]
    for i in range(14):
        t = i * 1.6
        x = hx + 1.5 + 0.8 * t * 0.2 + 1.2 * math.sin(t * 0.18)
        z = hz + 2.5 + t
        side = 0.25 if i % 2 else -0.25
        parts.append(thing("Track %d" % i, "cylinder", [x + side, 0.02, z], [0.35, 0.02, 0.5], "river_bed"))
    parts.append(thing("Sign", "sign", [hx - 1.8, 0, hz + 3], [1, 1, 1], "wood", rot=[0, 20, 0]))
    for i, x, z in ring(hx, hz + 8, 9, 6, 1.2):
        parts.append(tree("Tree %d" % i, x, z, width=1.6))
    return obj("Tracks", None, children=parts)


def lands():
    """Scene 3: the lands that wait, far off: the forest, the snowy
    mountains, the sea and the old temple, each with its guardian."""
    parts = []
    for i in range(16):
        x, z = -62 + 6 * (i % 4) + (i // 4) * 1.5, 66 + 5 * (i // 4)
        parts.append(tree("Forest Tree %d" % i, x, z, height=8, width=2.4))
    for i, (x, z, h, w) in enumerate([(-22, 86, 26, 30), (0, 90, 34, 34), (20, 84, 22, 26)]):
        parts.append(obj("Mountain %d" % i, None, children=[
            thing("Rock", "cone", [x, h / 2, z], [w, h, w], "cave_rock"),
            # A cap a little wider than the slope it sits on, so the two
            # surfaces do not meet in one plane.
            thing("Snow", "cone", [x, h * 0.85, z], [w * 0.33, h * 0.3, w * 0.33], "snow"),
        ]))
    parts.append(thing("Sea", "box", [62, 0.05, 72], [50, 0.1, 40], "water"))
    parts.append(thing("Shore", "box", [36, 0.02, 72], [6, 0.04, 40], "beach_sand"))
    temple = []
    for k, (w, h) in enumerate([(16, 2), (12, 2), (8, 2), (4, 2.5)]):
        temple.append(thing("Step %d" % k, "box", [-36, 1 + 2 * k + (0.25 if k == 3 else 0), 44], [w, h, w],
                            "temple_stone"))
    parts.append(obj("Temple", None, children=temple))
    parts.append(figure("Guardian", "guardian", [-36, 8.5, 44], "guardian", yaw=150, scale=1.2))
    parts.append(figure("Yeti", "yeti", [-4, 0, 70], "yeti_skin", yaw=180, scale=1.5))
    parts.append(figure("Turtle", "turtle_boss", [48, 0, 60], "turtle_skin", yaw=210, scale=1.2))
    return obj("Lands", None, children=parts)


def key(t, v):
    return [r(t), r(list(v))]


def camera_clips():
    """Each scene's camera move: where the rig is and where it looks, keyed
    at the start and the end (and once between) of the clip; key times are
    fractions of the clip's length."""
    cx, cz = CAGES
    hx, hz = HERO
    moves = [
        # Into the village, from beyond its trees.
        [(0, [0, 5, -9], [14, 0, 0]), (1, [0, 4.2, -3], [12, 0, 0])],
        # Under the storm's clouds, then down on the cages.
        [(0, [cx - 6, 3, cz - 16], [-18, 20, 0]), (0.5, [cx - 4, 3.5, cz - 15], [2, 14, 0]),
         (1, [cx - 2, 4, cz - 14], [12, 8, 0])],
        # Round the little bear, then after it along the tracks.
        [(0, [hx + 5, 2.2, hz - 2], [8, -60, 0]), (1, [hx + 3.5, 3, hz - 5], [12, -20, 0])],
        # Across the lands, high above the meadow.
        [(0, [6, 12, 8], [14, -40, 0]), (1, [-6, 13, 10], [14, 35, 0])],
    ]
    clips = []
    for n, keys in enumerate(moves):
        clips.append({
            "name": "intro_cam_%d" % n, "length": CLIP_LENGTH,
            "positions": [{"path": "", "keys": [key(t, p) for t, p, _ in keys]}],
            "rotations": [{"path": "", "keys": [key(t, q) for t, _, q in keys]}],
        })
    return clips


def build(scene):
    objects = [o for o in scene["objects"] if o.get("name") not in ("Intro Set", "Main Camera")]
    camera = next((o for o in scene["objects"] if o.get("name") == "Main Camera"), None)
    rig = next(o for o in objects if o.get("name") == "Camera Rig")
    if camera is None:
        camera = next(c for c in rig.get("children", []) if c.get("name") == "Main Camera")
    camera = dict(camera)
    camera.pop("position", None)
    camera.pop("rotation", None)
    for c in rig["components"]:
        if c["type"] == "LegacyAnimation":
            c["clips"] = camera_clips()
            c.pop("clip", None)
    # The rig starts where the first move does, so the language list is
    # drawn over the village.
    first = camera_clips()[0]
    rig["position"] = first["positions"][0]["keys"][0][1]
    rig["rotation"] = first["rotations"][0]["keys"][0][1]
    rig["children"] = [camera]
    # The meadow reaches past the far hills every way the camera looks, so
    # that no view ends on its edge against the sky.
    for o in objects:
        if o.get("name") == "Meadow":
            for c in o["components"]:
                if c["type"] == "MeshHolder":
                    c["size"] = [MEADOW, 1, MEADOW]
    # The set stands after the scene's own objects.
    sun = obj("Sun", [0, 30, 0], [{"type": "Light", "lightType": 1, "intensity": 1.2}], rot=[50, -30, 0])
    objects.append(obj("Intro Set", None, children=[sun, village(), storm(), tracks(), lands()]))
    out = dict(scene)
    out["objects"] = objects
    return out


def main(argv):
    return scene_writer_main(argv, __doc__, SCENE, build, "intro.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
