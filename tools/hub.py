#!/usr/bin/env python3
"""Writes the hub's village into content/scenes/hub.json.

The hub's own objects (the launch pads, boards, stand, studio door, pond,
car and the tutorial cave) stand within 35 units of its middle; round them
this script lays the bears' village: a ring of houses and a belt of trees
on the meadow, solid, clear of the tutorial cave under the east side and of
the car's road south to the rim.
Every other object of the scene is left as it is. The solid shapes its
roofs and crowns are copies of are written beside the other templates
(content/templates/SolidCone.json and SolidSphere.json).

Usage:
  python3 tools/hub.py          # write the scene
  python3 tools/hub.py --check  # exit 1 when the written scene would change
"""
import math
import os
import sys

from generated import scene_writer_main, write_or_check
from levels import obj, render
from set_pieces import facing, house, ring, solid_shape_templates, thing, tree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE = os.path.join(ROOT, "content", "scenes", "hub.json")
MIDDLE = (0.0, 3.0)
# The tutorial cave lies under the meadow east of the middle (x 60 to 80,
# z -60 to 0): nothing stands over it.
CAVE = (55.0, 85.0, -65.0, 5.0)


# The car's road: from where the car stands, south to the meadow's rim.
ROAD = (17.0, 31.0, -200.0, -12.0)


def clear_of(area, x, z, margin):
    x0, x1, z0, z1 = area
    return not (x0 - margin <= x <= x1 + margin and z0 - margin <= z <= z1 + margin)


def free(x, z):
    """Nothing of the village stands over the cave or on the car's road."""
    return clear_of(CAVE, x, z, 4.0) and clear_of(ROAD, x, z, 3.0)


def village():
    cx, cz = MIDDLE
    parts = []
    for i, x, z in ring(cx, cz, 48, 14, 0.2):
        if free(x, z):
            parts.append(house("House %d" % i, x, z, facing((x, 0, z), (cx, 0, cz)), solid=True, size=1.3))
    # Trees scattered in a belt behind the houses, from a fixed sequence of
    # whole numbers, so every run of this script places them alike.
    seed = 12345

    def next_unit():
        nonlocal seed
        seed = (seed * 1103515245 + 12345) % 2147483648
        return seed / 2147483648.0

    for i in range(110):
        a, radius, grow = 2 * math.pi * next_unit(), 56 + 36 * next_unit(), next_unit()
        x, z = cx + radius * math.sin(a), cz + radius * math.cos(a)
        if free(x, z):
            parts.append(tree("Tree %d" % i, x, z, height=6 + 3 * grow, solid=True))
    x0, x1, z0, z1 = ROAD
    parts.append(thing("Road", "box", [(x0 + x1) / 2, 0.01, (z0 + z1) / 2], [x1 - x0 - 4, 0.02, z1 - z0], "sand"))
    return obj("Village", None, children=parts)


def build(scene):
    objects = [o for o in scene["objects"] if o.get("name") != "Village"]
    objects.append(village())
    out = dict(scene)
    out["objects"] = objects
    return out


def main(argv):
    status = scene_writer_main(argv, __doc__, SCENE, build, "hub.py")
    for name, template in solid_shape_templates().items():
        path = os.path.join(ROOT, "content", "templates", name + ".json")
        status |= write_or_check(path, render(template), "--check" in argv, "hub.py")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
