#!/usr/bin/env python3
"""Writes the four level scenes, content/scenes/level_1.json .. level_4.json.

Each level is laid out here in plain coordinates: the ground (made of tiles
around its holes: rivers, lakes, the turtle's arena), the walls, the coins,
hearts, keys and the eight bear cages, the level devices, props, ambient
life, the enemies and boss arenas (as template instances) and the
navigation section that covers every place an enemy walks.

Usage:
  python3 tools/levels.py          # write the four scenes
  python3 tools/levels.py --check  # exit 1 when a written scene would change

The navigation bakes (content/scenes/level_N.navmesh) are made by the engine
the first time a scene with a changed navigation section loads; the bake
test (tests/engine/nav/BakedMeshesTest.cpp) fails while one is stale.
"""
import argparse
import copy
import json
import math
import os
import sys

import level_reach

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")
MESHES = os.path.join(ROOT, "content", "data", "Meshes.json")

# Each level's ground outline: rectangles (x0, x1, z0, z1) that meet edge to
# edge, every corner on the 10-unit grid, walled round where the outline
# ends. Each level's start lane runs from the bear's spawn to the coin door
# in the front wall of its own walled yard (START).
OUTLINES = {
    # The meadow: narrower in the east past the river meadows.
    1: [(-80, 90, -30, 70), (-80, 80, 70, 160)],
    # The desert: wide at the start, the temple's east wing cut back.
    2: [(-100, 100, -30, 60), (-100, 90, 60, 170)],
    # The mountain: a narrow valley at the foot widening up the slopes.
    3: [(-80, 60, -30, 20), (-80, 100, 20, 160)],
    # The beach: the sea out to the east, the cove bay in the west.
    4: [(-100, 100, -30, 110), (-70, 100, 110, 170)],
}
GRID = 10.0
# How far along its lane from the spawn the coin door stands.
DOOR_V = 19.0
# Walls a device must open stand this high: above the bear's double jump
# (level_reach.DOUBLE_JUMP) with a margin.
SHUT = 7.0
# Shelves that a plate lifts the bear to: the plates stand on the layer
# whose edges the bear catches, so above its reach from a jump
# (level_reach.LEDGE_REACH) too.
HIGH_SHELF = 8.0
# Where each level's boss road runs north to its arena (x); the ground's
# tiles hang from it.
ROAD_X = {1: 0.0, 2: 24.0, 3: -24.0, 4: 16.0}
# Each level's start: the spawn (x, z), the way its lane runs (the bear's
# and the camera's yaw: 0 north, 90 east, 270 west) and its yard's shape,
# the half width across the lane and how far the yard reaches behind the
# spawn. The yard is walled round above the double jump; the coin door is
# the way out, in its front wall.
START = {
    # From the meadow's south-west corner, north past the river's foot.
    1: {"at": (-55, -18), "yaw": 0, "half": 10, "back": 10},
    # In at the temple's east gate, heading west across the court.
    2: {"at": (88, 0), "yaw": 270, "half": 9, "back": 10},
    # The valley's foot: a narrow gorge north, the door up a ramp.
    3: {"at": (-24, -18), "yaw": 0, "half": 6, "back": 11, "ramp": (8.0, 17.0, 1.5)},
    # Along the beach's south shore, heading east; its cages stand apart
    # rather than side by side, so that the beach's first view past the
    # door is its own and not the desert's.
    4: {"at": (-40, -20), "yaw": 90, "half": 9, "back": 12, "cages": ((5, 25), (-6, 30))},
}
# Where the coin cage of bear 0 and the key cage of bear 1 stand past the
# coin door, (u, v) in the start's frame, unless the start names its own.
LANE_CAGES = ((0, 23), (-4, 23))
# Each theme's sun: where it stands and how it falls.
SUNS = {1: ([0, 30, 0], [50, -30, 0]), 2: ([20, 40, 60], [65, 20, 0]), 3: ([-20, 25, 80], [35, -60, 0]),
        4: ([44, 35, 46], [55, 45, 0])}
# Cells of 0.5 keep the 200 x 200 ground within the navigation builder's grid.
NAV_SETTINGS = {"cellSize": 0.5, "cellHeight": 0.2, "agentHeight": 2.0, "agentRadius": 0.5,
                "agentMaxClimb": 0.4, "agentMaxSlope": 45.0}
ARENA_SIZE = 40.0
# What each theme's geometry is drawn in (names of content/data/Materials.json).
THEMES = {
    "meadow": {"ground": "grass", "wall": "hedge", "bed": "river_bed", "rock": "rock", "raised": "hill_grass"},
    "desert": {"ground": "sand", "wall": "temple_stone", "bed": "sand", "rock": "temple_stone",
               "raised": "temple_stone"},
    "snow": {"ground": "snow", "wall": "ice_wall", "bed": "ice_wall", "rock": "ice_wall", "raised": "ice_wall"},
    "beach": {"ground": "beach_sand", "wall": "rock", "bed": "sea_bed", "rock": "rock", "raised": "sand"},
}
# The enemies' templates: each stands on the level's floor.
ENEMIES = {"EvilFennec", "EvilPenguin", "EvilTurtle", "DarkRabbit", "SandBearMonster", "CrocodileMonster",
           "BeeEnemies", "SnowMonster", "StompEnemy", "Reindeer"}
# Bear 7 of each boss level waits outside the arena for the key its boss leaves.
BOSS_KEY_ID = 7


def r(v):
    """Rounds for stable output: no float noise in the written files."""
    if isinstance(v, float):
        v = round(v, 4)
        return int(v) if v == int(v) else v
    if isinstance(v, (list, tuple)):
        return [r(x) for x in v]
    return v


def obj(name, pos=None, comps=None, children=None, tag=None, layer=None, rot=None, active=None, scale=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r(list(pos))
    if rot is not None:
        o["rotation"] = r(list(rot))
    if scale is not None:
        o["scale"] = r(list(scale))
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def box(size, center=None, trigger=False):
    c = {"type": "BoxCollider"}
    if trigger:
        c["isTrigger"] = True
    c["size"] = r(list(size))
    if center is not None:
        c["center"] = r(list(center))
    return c


def sphere(radius, trigger=False):
    c = {"type": "SphereCollider"}
    if trigger:
        c["isTrigger"] = True
    c["radius"] = r(radius)
    return c


def mesh(name, material=None, size=None, center=None):
    out = [{"type": "MeshHolder", "mesh": name}, {"type": "Renderer"}]
    if size is not None:
        out[0]["size"] = r(list(size))
    if center is not None:
        out[0]["center"] = r(list(center))
    if material:
        out[1]["material"] = material
    return out


def mesh_parts(name):
    """The parts of a model of the mesh library, as its file lists them."""
    with open(MESHES, encoding="utf-8") as f:
        return json.load(f)["meshes"][name]


def drawn_boxes(name, parts, bounds=False):
    """Solid boxes over those box parts of a model (drawn at its own size,
    centred on its object): what is drawn as stone stops the bear and the
    camera's wall probe as a wall does. With `bounds`, parts of any shape
    are taken, each as the box it stands in (a roof's cone)."""
    chosen = mesh_parts(name)[parts]
    assert all((bounds or p["shape"] == "box") and not p.get("rotation") for p in chosen), name
    return [box(p["scale"], p["position"]) for p in chosen]


def clock(L, at):
    """A wall clock: its face stands at the yaw of 30 degrees the hands are
    turned at, out from the wall far enough that its turned rim stays in
    front of it; the hands lie one above the other in front of the face."""
    # The only turned parent in a level: its children's offsets are given
    # unturned (straight out of the face), and the clock turns them with it.
    def hand(name, depth):
        return obj(name, [at[0], at[1], at[2] - depth], mesh("clock_" + name.lower()))

    L.add(obj("Clock", at, [{"type": "Clock", "hour": "Clock/Hour", "minute": "Clock/Minute", "second": "Clock/Second"}]
              + mesh("clock_face"),
              [hand("Hour", 0.1), hand("Minute", 0.12), hand("Second", 0.14)], rot=[0, 30, 0]))


def shown(size, material, model="box", center=None):
    """A model drawing a collider of this size: the mesh stretched over it."""
    holder = {"type": "MeshHolder", "mesh": model, "size": r(list(size))}
    if center is not None:
        holder["center"] = r(list(center))
    return [holder, {"type": "Renderer", "material": material}]


def solid(size, material, center=None, model="box"):
    """A solid box and the model that shows it."""
    return [box(size, center)] + shown(size, material, model, center)


def kinematic():
    return {"type": "Body", "isKinematic": True}


def legacy(clips, default=None, play=False):
    """Clips as (name, length) or (name, length, loop). A clip that keys
    nothing here moves as its namesake in content/data/AnimationClips.json."""
    c = {"type": "LegacyAnimation", "clips": [dict({"name": n, "length": l}, **({"loop": True} if rest and rest[0] else {}))
                                              for n, l, *rest in clips]}
    if default:
        c["defaultClip"] = default
    if play:
        c["playOnCreate"] = True
    return c


def gate_animator(path, shut, opened, seconds=1.0):
    """An animator that moves the object at `path` from `shut` to `opened` (its
    local positions) while the bool "enabled" is on, and back when it is off."""
    state = lambda name, at: {"name": name, "length": seconds, "loop": False, "moves": [{"path": path, "keys": [[0, at]]}]}
    turn = lambda a, b, mode: {"from": a, "to": b, "duration": seconds,
                               "conditions": [{"parameter": "enabled", "mode": mode}]}
    return {"type": "Animator", "parameters": [{"name": "enabled", "type": 2}],
            "states": [state("Shut", r(list(shut))), state("Open", r(list(opened)))], "defaultState": "Shut",
            "transitions": [turn("Shut", "Open", "If"), turn("Open", "Shut", "IfNot")]}


def sound(clip, loop=False, play=False):
    c = {"type": "AudioSource", "clip": clip}
    if loop:
        c["loop"] = True
    if play:
        c["playOnCreate"] = True
    return c


def shot(text, pos, rot, mode=1, duration=0.0, who="dodora", line=False):
    """A still cinematic shot. It holds the camera in `Fixed` (1), whose wall
    probe keeps working out the follow distance meanwhile: when the shot
    ends the camera takes up the bear from its full distance, not from
    inside the bear."""
    return {"text": text, "position": r(list(pos)), "rotation": r(list(rot)), "cameraMode": mode,
            "duration": r(duration), "characterName": who, "usingLine": line}


class Rect:
    def __init__(self, x0, x1, z0, z1):
        self.x0, self.x1, self.z0, self.z1 = x0, x1, z0, z1

    def overlaps(self, o):
        return self.x0 < o.x1 and o.x0 < self.x1 and self.z0 < o.z1 and o.z0 < self.z1


def tiles_around(outer, holes):
    """Rectangles covering `outer` minus `holes`: a grid on every hole edge,
    its free cells merged along x into runs."""
    xs = sorted({outer.x0, outer.x1, *[v for h in holes for v in (h.x0, h.x1)]})
    zs = sorted({outer.z0, outer.z1, *[v for h in holes for v in (h.z0, h.z1)]})
    xs = [x for x in xs if outer.x0 <= x <= outer.x1]
    zs = [z for z in zs if outer.z0 <= z <= outer.z1]
    out = []
    for zi in range(len(zs) - 1):
        run = None
        for xi in range(len(xs) - 1):
            cell = Rect(xs[xi], xs[xi + 1], zs[zi], zs[zi + 1])
            free = not any(cell.overlaps(h) for h in holes)
            if free:
                run = Rect(run.x0, cell.x1, cell.z0, cell.z1) if run else cell
            elif run:
                out.append(run)
                run = None
        if run:
            out.append(run)
    return out


def edge_walls(outline, height):
    """(name, centre, size) of the walls round an outline of grid-aligned
    rectangles: one along each straight run of its edge, 1 thick, outside
    it, reaching over the outline's outer corners."""
    cells = set()
    for x0, x1, z0, z1 in outline:
        for i in range(int(x0 // GRID), int(x1 // GRID)):
            for k in range(int(z0 // GRID), int(z1 // GRID)):
                cells.add((i, k))
    out = []
    # Along x: each row's edges facing -z and +z, merged into runs.
    for axis in (0, 1):
        for face in (-1, 1):
            runs = {}
            for (i, k) in cells:
                a, b = (i, k) if axis == 0 else (k, i)
                n = (i, k + face) if axis == 0 else (i + face, k)
                if n not in cells:
                    runs.setdefault(b, []).append(a)
            for b, alongs in runs.items():
                alongs.sort()
                start = prev = alongs[0]
                for a in alongs[1:] + [None]:
                    if a is not None and a == prev + 1:
                        prev = a
                        continue
                    lo, hi = start * GRID, (prev + 1) * GRID
                    # Over an outer corner (no ground beyond the run's end).
                    def beyond(e):
                        c = (e, b) if axis == 0 else (b, e)
                        inside = (c[0], c[1] + face) if axis == 0 else (c[0] + face, c[1])
                        return c not in cells and inside not in cells
                    lo -= 1 if beyond(start - 1) else 0
                    hi += 1 if beyond(prev + 1) else 0
                    edge = (b + (1 if face > 0 else 0)) * GRID + face * 0.5
                    side = {(0, -1): "South", (0, 1): "North", (1, -1): "West", (1, 1): "East"}[(axis, face)]
                    if axis == 0:
                        out.append((side, [(lo + hi) / 2, height / 2, edge], [hi - lo, height, 1]))
                    else:
                        out.append((side, [edge, height / 2, (lo + hi) / 2], [1, height, hi - lo]))
                    if a is not None:
                        start = prev = a
    out.sort(key=lambda w: (w[0], w[1][2], w[1][0]))
    # The first run of each side by its side's name, the others numbered on.
    named = []
    for side, centre, size in out:
        k = sum(1 for n, _, _ in named if n.split(" ")[0] == side)
        named.append((side if k == 0 else "%s %d" % (side, k + 1), centre, size))
    return named


def bounds(outline):
    return (min(p[0] for p in outline), max(p[1] for p in outline), min(p[2] for p in outline),
            max(p[3] for p in outline))


def localize(o, parent_world):
    """Children are written here in world coordinates; scene files hold them
    relative to their parent (no parent here is rotated or scaled)."""
    world = o.get("position")
    if world is None:
        world = parent_world
    else:
        o["position"] = r([world[i] - parent_world[i] for i in range(3)])
    for c in o.get("children", []):
        localize(c, world)


class Level:
    def __init__(self, number, theme):
        self.n = number
        self.theme = theme
        self.look = THEMES[theme]
        self.objects = []
        self.nav = []
        self.holes = []
        self.coins = 0
        # The level's loose coins: children of one "Coins" object, the list
        # the coin detector guides to.
        self.coin_list = dict(obj("Coins", [START[number]["at"][0], 0, START[number]["at"][1]]), children=[])
        self.cages = {}
        self.keys = {}
        self.arenas = []
        # What the reach checks know of the level: where each key lies and
        # what it waits behind, the devices (the solids they take away once
        # working and the moves they give), the water's surfaces, the pads.
        self.key_at = {}
        self.guards = {}
        self.devices = {}
        self.waters = []
        self.pads = []
        self.frame = START[number]
        self.yaw = self.frame["yaw"]
        sx, sz = self.frame["at"]
        self.start = [sx, self.floor_at(0.0) + 0.46, sz]
        self.outline = OUTLINES[number]
        self.terraces = []
        self.counter = {}
        # The cages' places past the coin door in the start's frame.
        self.opening = LANE_CAGES

    # -- the start's frame ----------------------------------------------------
    def at(self, u, v, y=0.0):
        """The world point `v` along the start lane from the spawn and `u`
        to its right, `y` high."""
        a = math.radians(self.yaw)
        sx, sz = self.frame["at"]
        return [sx + u * math.cos(a) + v * math.sin(a), y, sz - u * math.sin(a) + v * math.cos(a)]

    def across(self, su, sv):
        """A box's (x, z) size from its size across (`su`) and along (`sv`) the lane."""
        return (su, sv) if self.yaw % 180 == 0 else (sv, su)

    def ground_top(self, x, z):
        """The height of the ground at (x, z): the top of the highest raised
        piece standing there, or the level's floor."""
        return max([t[4] for t in self.terraces if t[0] <= x <= t[1] and t[2] <= z <= t[3]], default=0.0)

    def floor_at(self, v):
        """The yard's floor height `v` along the lane: up its ramp, if it has one."""
        ramp = self.frame.get("ramp")
        if not ramp:
            return 0.0
        v0, v1, top = ramp
        return 0.0 if v <= v0 else top if v >= v1 else top * (v - v0) / (v1 - v0)

    def lane_box(self, name, u, v, su, sv, height, material=None, y0=0.0):
        """A solid of the start's walls: centred `u` across and `v` along the
        lane, `su` by `sv` in the lane's frame, from `y0` up to `height`."""
        sx, sz = self.across(su, sv)
        c = self.at(u, v, (y0 + height) / 2)
        return obj(name, c, solid([sx, height - y0, sz], material or self.look["wall"]))

    # -- naming ------------------------------------------------------------
    def uid(self, base):
        k = self.counter.get(base, 0)
        self.counter[base] = k + 1
        return "%s %d" % (base, k)

    def add(self, o):
        self.objects.append(o)
        return o

    def walk(self, x0, x1, z0, z1, top):
        """A walkable surface for the navigation section."""
        self.nav.append({"center": r([(x0 + x1) / 2.0, top - 0.5, (z0 + z1) / 2.0]),
                         "size": r([x1 - x0, 1.0, z1 - z0])})

    # -- ground and walls --------------------------------------------------
    def hole(self, x0, x1, z0, z1):
        self.holes.append(Rect(x0, x1, z0, z1))

    def build_ground(self):
        children = []
        for i, t in enumerate(t for part in self.outline for t in tiles_around(Rect(*part), self.holes)):
            children.append(obj("Tile %d" % i, [(t.x0 + t.x1) / 2, -0.5, (t.z0 + t.z1) / 2],
                                solid([t.x1 - t.x0, 1, t.z1 - t.z0], self.look["ground"]), layer=0))
            self.walk(t.x0, t.x1, t.z0, t.z1, 0.0)
        sx, sz = self.frame["at"]
        ground = obj("Ground", [ROAD_X[self.n], 0, 0], children=children, layer=0)
        wall = self.look["wall"]
        w = [obj(name, c, solid(size, wall)) for name, c, size in edge_walls(self.outline, 6.0)]
        w += self.yard_walls()
        self.objects.insert(1, ground)
        self.objects.insert(2, obj("Walls", [sx, 0, sz], children=w, layer=0))

    def yard_walls(self):
        """The start yard's walls, above the bear's double jump from the
        yard's floor: the start is closed until the coin door opens."""
        half, back = self.frame["half"], self.frame["back"]
        floor = self.floor_at(DOOR_V)
        top = floor + SHUT
        side = DOOR_V + back + 1
        mid = (DOOR_V - back) / 2
        return [
            self.lane_box("Yard Back", 0, -back - 0.5, 2 * half + 2, 1, SHUT),
            self.lane_box("Yard Left", -half - 0.5, mid, 1, side, top),
            self.lane_box("Yard Right", half + 0.5, mid, 1, side, top),
            self.lane_box("Door Wall L", -(half + 3) / 2, DOOR_V, half - 3, 1, top),
            self.lane_box("Door Wall R", (half + 3) / 2, DOOR_V, half - 3, 1, top),
            self.lane_box("Door Lintel", 0, DOOR_V, 6, 1, top, y0=floor + 4),
        ]

    def terrace(self, name, x0, x1, z0, z1, top):
        """A raised piece of ground: a solid in the theme's raised look from
        the ground up to `top`, its top floor for the bear and the enemies."""
        self.terraces.append((x0, x1, z0, z1, top, name))
        return self.block(name, [(x0 + x1) / 2, top / 2, (z0 + z1) / 2], [x1 - x0, top, z1 - z0],
                          material=self.look["raised"])

    def ramp(self, name, x0, x1, z0, z1, low, high, up):
        """A slab of ground whose top rises from `low` to `high` across the
        rectangle towards `up` ("+x", "-x", "+z" or "-z"): the bear walks it
        (its moves follow the ground's slope) and so do the enemies."""
        along_x = up[1] == "x"
        run = (x1 - x0) if along_x else (z1 - z0)
        rise = high - low
        slope = math.degrees(math.atan2(rise, run))
        sign = 1.0 if up[0] == "+" else -1.0
        length = math.hypot(run, rise)
        t = 1.0
        # The slab's top passes through the rectangle's middle at the middle
        # height; its centre lies half its thickness under that.
        n = (-sign * math.sin(math.radians(slope)), math.cos(math.radians(slope)))
        cx, cz, cy = (x0 + x1) / 2, (z0 + z1) / 2, (low + high) / 2
        if along_x:
            size, rot = [length, t, z1 - z0], [0, 0, sign * slope]
            centre = [cx - n[0] * t / 2, cy - n[1] * t / 2, cz]
        else:
            size, rot = [x1 - x0, t, length], [-sign * slope, 0, 0]
            centre = [cx, cy - n[1] * t / 2, cz - n[0] * t / 2]
        return self.add(obj(name, centre, solid(size, self.look["raised"]), layer=0, rot=rot))

    def block(self, name, center, size, layer=0, comps=None, children=None, walkable=False, tag=None, rot=None,
              material=None, model="box"):
        """A solid box drawn in the theme's rock (or `material`, with `model`
        stretched over it); `walkable` adds its top to the navigation section."""
        c = solid(size, material or self.look["rock"], model=model) + (comps or [])
        if walkable:
            self.walk(center[0] - size[0] / 2, center[0] + size[0] / 2, center[2] - size[2] / 2,
                      center[2] + size[2] / 2, center[1] + size[1] / 2)
        return self.add(obj(name, center, c, children, layer=layer, tag=tag, rot=rot))

    # -- pickups -------------------------------------------------------------
    def coin(self, pos, parent=None):
        self.coins += 1
        o = obj(self.uid("Coin"), [pos[0], pos[1], pos[2]],
                [sphere(0.6, True)] + mesh("coin") + [{"type": "Collectible", "collectFX": "CoinFX"}], tag="Coin")
        (parent if parent is not None else self.coin_list["children"]).append(o)
        return o

    def coin_line(self, a, b, count, y=0.8):
        for i in range(count):
            t = i / max(1, count - 1)
            self.coin([a[0] + (b[0] - a[0]) * t, y, a[1] + (b[1] - a[1]) * t])

    def coin_ring(self, cx, cz, radius, count, y=0.8):
        for i in range(count):
            a = 2 * math.pi * i / count
            self.coin([cx + radius * math.cos(a), y, cz + radius * math.sin(a)])

    def heart(self, pos):
        return self.add(obj(self.uid("Heart"), pos,
                            [sphere(0.6, True)] + mesh("heart", "heart") + [{"type": "Collectible", "collectFX": "HeartFX"}],
                            tag="Heart"))

    def device(self, name, gone=(), links=(), pads=(), raises=None):
        """A device of the level, as the reach checks see it once it works:
        the solids it takes away, the moves it gives, the keys it raises."""
        d = self.devices.setdefault(name, {"gone": [], "links": [], "pads": [], "raises": {}})
        d["raises"].update(raises or {})
        d["gone"] += list(gone)
        d["links"] += list(links)
        d["pads"] += list(pads)

    def key(self, bear, pos, name=None, guard=None):
        """A key; `guard` names the device or ability it can be reached through only."""
        self.keys[bear] = name or ("Key %d" % bear)
        self.key_at[bear] = list(pos)
        if guard:
            self.guards[bear] = guard
        return obj(name or ("Key %d" % bear), pos,
                   [sphere(0.6, True)] + mesh("key") + [{"type": "Collectible", "keyID": bear, "collectFX": "KeyFX"}],
                   tag="Key")

    def cage(self, bear, pos, key, yaw=0):
        self.cages[bear] = {"key": key, "pos": pos}
        name = "Bear Cage %d" % bear
        return self.add(obj(name, pos, [
            box([3, 3, 3], [0, 1, 0], True),
            {"type": "BearCage", "Level": self.n, "bearID": bear, "key": key, "transparentCage": "cage_glass"},
        ], [
            # On the cage's floor (0.1 thick): the bear's feet reach 0.27 below it.
            obj("Bear", [pos[0], pos[1] + 0.37, pos[2]], [{"type": "Animator"}] + mesh("bear_small", "bear_brown")),
            # The bars' box stops the bear and the enemies but not the
            # camera's wall probe: the bear is seen through them. The roof is
            # solid to the probe as a wall is, and rises with it as the cage
            # opens, so a camera behind a cage comes in under its roof rather
            # than standing in it.
            obj("Cage", list(pos), [
                box([2, 2, 2], [0, 1, 0]),
                legacy([("cage_open", 1)], "cage_open"),
            ], [
                obj("Bars", list(pos), mesh("cage_bars", "cage")),
                obj("Roof", [pos[0], pos[1] + 2, pos[2]],
                    drawn_boxes("cage_roof", slice(None), bounds=True) + mesh("cage_roof", "cage"), layer=0),
            ], layer=BARS_LAYER),
        ], rot=[0, yaw, 0] if yaw else None))

    # -- abilities -----------------------------------------------------------
    def water(self, name, x0, x1, z0, z1, bed=-2.0, surface=-0.3, current=(0, 0), banks=False):
        """A pool cut into the ground: its bed, and the "Swim" volume over it.
        With `banks` its sides are closed under the ground's tiles (1 thick,
        from the tiles' underside at -1 down to the bed's) so that what swims
        in it low, a crocodile held near its bed, meets the bank instead of
        swimming on under the ground."""
        self.hole(x0, x1, z0, z1)
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        self.add(obj(name + " Bed", [cx, bed - 0.5, cz], solid([x1 - x0, 1, z1 - z0], self.look["bed"]), layer=0))
        if banks:
            low, high = bed - 1, -1.0
            y, h = (low + high) / 2, high - low
            for side, centre, size in (("W", [x0 - 0.5, y, cz], [1, h, z1 - z0 + 2]),
                                       ("E", [x1 + 0.5, y, cz], [1, h, z1 - z0 + 2]),
                                       ("S", [cx, y, z0 - 0.5], [x1 - x0, h, 1]),
                                       ("N", [cx, y, z1 + 0.5], [x1 - x0, h, 1])):
                self.add(obj("%s Bank %s" % (name, side), centre, solid(size, self.look["bed"]), layer=0))
        self.walk(x0, x1, z0, z1, bed)
        self.waters.append((x0, x1, z0, z1, surface))
        h = surface - bed
        self.add(obj(name, [cx, bed + h / 2, cz], [
            box([x1 - x0, h, z1 - z0], trigger=True),
            {"type": "River", "speed": 0.4, "swimMovement": r(list(current))},
        ] + shown([x1 - x0, h, z1 - z0], "water", "water"), tag="Swim"))

    def climb_wall(self, name, x, z, width, height, depth=6.0):
        """A cliff whose -z face is climbable, flat on top."""
        self.block(name, [x, height / 2, z + depth / 2], [width, height, depth], walkable=False)
        self.add(obj(name + " Climb", [x, height / 2, z - 0.4], [box([width, height, 0.8], trigger=True)],
                     tag="Climbable"))
        self.device(name + " Climb", links=[((x - width / 2, x + width / 2, z - 0.8, z), (x, height, z + depth / 2))])

    def ledge(self, name, x, z, height=5.0, width=6.0):
        """A block on the ledge layer: the bear hangs from its top edge and jumps up."""
        self.block(name, [x, height / 2, z], [width, height, 2], layer=9)

    def crate(self, name, x, z):
        """A grabbable item on layer 11, tall enough for the hand ray; its first and
        second children hold the bear's left and right hand copies."""
        self.add(obj(name, [x, 1, z], [{"type": "Body", "mass": 2}, box([1.2, 2, 1.2])] + mesh("crate"), [
            obj("Left grip", [x - 0.6, 1, z - 0.6]),
            obj("Right grip", [x + 0.6, 1, z - 0.6]),
        ], layer=11))

    # -- enemies and arenas --------------------------------------------------
    def enemy(self, template, x, z, y=0.0, yaw=None):
        o = {"template": template, "position": r([x, y, z])}
        if yaw is not None:
            o["rotation"] = r([0, yaw, 0])
        return self.add(o)

    def arena(self, template, cx, cz):
        """A boss arena on its clear 40 x 40 square, entered from its -z edge.
        The arena brings its own floor, so the level's ground leaves the square
        open beneath it: two surfaces at one height would fight over the same
        pixels (and the turtle counts contacts with the level's ground as wall
        hits)."""
        h = ARENA_SIZE / 2
        self.arenas.append((template, Rect(cx - h, cx + h, cz - h, cz + h)))
        self.hole(cx - h, cx + h, cz - h, cz + h)
        self.walk(cx - h, cx + h, cz - h, cz + h, 0.0)
        return self.add({"template": template, "position": r([cx, 0.0, cz])})

    # -- output --------------------------------------------------------------
    def build(self):
        """Adds the ground, the walls and the coins' list, once."""
        if getattr(self, "built", False):
            return self
        self.built = True
        self.build_ground()
        if self.coin_list["children"]:
            self.add(self.coin_list)
        return self

    def scene(self):
        self.build()
        objects = copy.deepcopy(self.objects)
        for o in objects:
            localize(o, [0.0, 0.0, 0.0])
        return {
            "fixedStep": 0.02,
            "physics": {"gravity": [0, -9.81, 0],
                        "layerCollisions": [[SIGHT_LAYER, other, False] for other in range(32) if other != BEAR_LAYER]},
            "navigation": {"baked": "level_%d.navmesh" % self.n, "settings": NAV_SETTINGS, "boxes": self.nav},
            "objects": objects,
        }


# ---------------------------------------------------------------------------
# Shared parts of every level

# Solids that stop the bear and the camera alone (the beaten turtle's shell):
# the camera's wall probe sees this layer and the bear walks into it as into
# a wall, but the roaming enemies, the rocks and the car pass.
SIGHT_LAYER = 12
BEAR_LAYER = 8
# Solids that the camera's wall probe passes through (a cage's bars): outside
# `wallCheckLayers` and the bear's ground layers, stopping everything else.
BARS_LAYER = 13


MUSIC = {
    # Track 1 is the after-boss music, track 2 the turtle's fight.
    1: ["after_boss_theme"],
    2: ["after_boss_theme"],
    3: ["after_boss_theme"],
    4: ["after_boss_theme", "turtle_fight_theme"],
}


# What the camera faces in a fight that the boss itself does not point it
# at: the turtle's fight switches to the focus mode and leaves the target to
# the scene.
FOCUS = {4: "TurtleArena/Turtle"}
# The turtle is low and wide: from the focus view's usual 2 above the bear,
# the line to it passes through the bear's head, and the bear hides the
# turtle's front for most of its fight. From higher up the turtle shows over
# the bear.
FOCUS_OFFSET = {4: [0, 3.2, -6]}
# Where in its arena (from its middle) the turtle's key comes out: on the floor south of the
# dead shell (its rim reaches 2.75 from the middle), clear of it by more than
# the bear's width.
TURTLE_KEY_SPOT = [0, 0, -5]


def tooltip_bubble():
    """The companion's speech bubble that the lane's tooltip volumes speak through."""
    path = "GameManager/Canvas/Dodora Tooltip"
    # Hidden until its clip grows it, holds it and shrinks it away.
    show = legacy([("tooltip_show", 3)], "tooltip_show")
    show["clips"][0]["scales"] = TOOLTIP_SCALES
    # Below the coins and health in the top left corner, and kept to that
    # corner on a screen of another shape; room for three lines of the
    # longest tip. The tip's lines keep clear of the bubble's rounded sides
    # (on a small screen its corners round by 30 of the layout's units).
    text = obj("Text", [0, 0, 0], [
        {"type": "RectTransform", "size": [520, 150]},
        {"type": "Text", "fontSize": 36},
    ])
    return obj("Dodora Tooltip", [360, 860, 0], [
        {"type": "RectTransform", "size": [600, 150], "anchor": [0, 1]},
        {"type": "Image", "sprite": "bubble"},
        show,
        {"type": "DodoraTooltip", "tooltipText": path + "/Text", "anima": path},
    ], [text], scale=[0, 0, 0])


TOOLTIP_SCALES = [{"path": "", "keys": [[0, [0, 0, 0]], [0.08, [1, 1, 1]], [0.92, [1, 1, 1]], [1, [0, 0, 0]]]}]


def start(level, level_music):
    L = level
    camera = {"type": "CameraController"}
    if L.n in FOCUS:
        camera["focusTarget"] = FOCUS[L.n]
    if L.n in FOCUS_OFFSET:
        camera["focusOffset"] = FOCUS_OFFSET[L.n]
    # The camera starts behind the bear's spawn, facing along the lane: it
    # orbits from the yaw it is placed at.
    L.add({"template": "GameCamera", "position": r(L.at(0, -8, L.start[1] + 3)), "rotation": [0, L.yaw, 0],
           "components": [{"type": "AudioSource", "clip": level_music, "loop": True, "playOnCreate": True}]
           + ([camera] if len(camera) > 1 else [])})
    L.add({"template": "GameManager", "components": [{"type": "GameManager", "musics": MUSIC[L.n]}],
           "children": [{"name": "Canvas", "children": [tooltip_bubble()]}]})
    L.add({"template": "Player", "position": r(list(L.start)), "rotation": [0, L.yaw, 0]})
    # The sun stands as the theme has it, turned with the start: the first
    # look along the lane is lit the same way in every level's own place.
    sun_up, sun_rot = SUNS[L.n]
    L.add(obj("Sun", L.at(sun_up[0], sun_up[2], sun_up[1]), [{"type": "Light", "lightType": 1, "intensity": 1.2}],
              rot=[sun_rot[0], sun_rot[1] + L.yaw, sun_rot[2]]))
    y = L.start[1]
    L.add(obj("Level Intro", None, [{"type": "LevelIntro", "id": L.n, "introCinematic": [
        # Both from inside the yard, its back wall behind them.
        shot("level_%d_intro_1" % L.n, L.at(0, -8, y + 8), [40, L.yaw, 0]),
        shot("level_%d_intro_2" % L.n, L.at(0, -9, y + 5), [25, L.yaw, 0], duration=1.5, line=True),
    ]}]))


def new_level(n, theme):
    L = Level(n, theme)
    start(L, "level_%d_theme" % n)
    start_lane(L)
    return L


def start_lane(L):
    """The lane from the spawn to the coin door: 130 coins in 13 stacks, a
    heart, the door (80 coins), the key of bear 1 behind it on the way to the
    coin cage of bear 0, the key cage of bear 1 beside it, and the pad back
    to the hub. Laid out in the start's own frame (`Level.at`)."""
    ramp = L.frame.get("ramp")
    if ramp:
        v0, v1, top = ramp
        half = L.frame["half"]
        # The yard's floor up to the door: a ramp, then a landing under it.
        lo, hi = L.at(-half, v0), L.at(half, v1)
        up = {0: "+z", 90: "+x", 180: "-z", 270: "-x"}[L.yaw]
        L.ramp("Yard Ramp", min(lo[0], hi[0]), max(lo[0], hi[0]), min(lo[2], hi[2]), max(lo[2], hi[2]), 0.0, top, up)
        a, b = L.at(-half, v1), L.at(half, DOOR_V + 0.5)
        L.terrace("Yard Landing", min(a[0], b[0]), max(a[0], b[0]), min(a[2], b[2]), max(a[2], b[2]), top)
    for i in range(13):
        for _ in range(10):
            L.coin(L.at(0, 2.0 + i, L.floor_at(2.0 + i) + 0.8))
    L.heart(L.at(3, 6, L.floor_at(6) + 1))
    L.device("Coin Door", gone=["Coin Door/Door"])
    floor = L.floor_at(DOOR_V)
    dx, dz = L.across(6, 0.5)
    tx, tz = L.across(6, 5)
    # The door's volume reaches back into the yard, where the bear walks up to it.
    door, inside = L.at(0, DOOR_V, floor), L.at(0, DOOR_V - 1.5)
    L.add(obj("Coin Door", door, [box([tx, 4, tz], [inside[0] - door[0], 2, inside[2] - door[2]], True),
                                  {"type": "CoinDoor"}], [
        obj("Door", L.at(0, DOOR_V, floor + 2), solid([dx, 4, dz], "wood", model="door")),
        obj("Frame", L.at(0, DOOR_V, floor + 4)),
        obj("Counter", L.at(0, DOOR_V - 0.5, floor + 4.5), [{"type": "Text", "text": "0/80"}], rot=[0, L.yaw, 0]),
    ]))
    L.add(L.key(1, L.at(0, DOOR_V + 2, 1), guard="Coin Door"))
    L.opening = L.frame.get("cages", LANE_CAGES)
    (u0, v0), (u1, v1) = L.opening
    L.cage(0, L.at(u0, v0), key=False, yaw=L.yaw)
    L.cage(1, L.at(u1, v1), key=True, yaw=L.yaw)
    L.add(obj("Return Pad", L.at(-14, 28), [
        box([3, 2, 3], trigger=True), {"type": "ReturnHub"}, legacy([("pad_throw", 4.5)], "pad_throw"),
    ], [
        obj("Ring", None, [{"type": "MeshHolder", "mesh": "launch_pad"}, {"type": "Renderer"}]),
        obj("Light"), obj("Sound", None, [sound("pad_throw")]),
        # Behind the pad and above it, looking down onto the bear on it.
        obj("Pad Camera", L.at(-14, 20, 6), [{"type": "Camera", "enabled": False}], rot=[32, L.yaw, 0]),
    ]))
    # Decorative spinning coins by the lane: they count too.
    spin = []
    for i in range(3):
        L.coin(L.at(6 + i, 10, L.floor_at(10) + 1), parent=spin)
    L.add(obj("Decor Coins", L.at(6, 10, L.floor_at(10) + 1), [{"type": "CoinsAnimation"}], spin))
    L.add(obj("Tooltip", L.at(-6, 8, L.floor_at(8) + 1), [box([3, 2, 3], trigger=True),
                                                          {"type": "TootipTrigger", "tooltipText": "tooltip_coins"}]))


def sign(L, name, pos, text, ui=1, popup=False):
    """A sign on its post, its reading box round it from the ground up: the
    post stands on the ground below the box's middle (`pos`, one above it)."""
    L.add(obj(name, pos, [box([2, 2, 2], trigger=True),
                          {"type": "Sign", "UI": ui, "text": text, "name": "Sign", "active_UI": popup}]
              + mesh("sign", center=[0, -1, 0])))


def fish_school(L, name, x, y, z, count=4):
    L.add(obj(name, [x, y, z], [{"type": "FishMovement", "roamRadius": 4}],
              [obj("Fish %d" % i, [x + i * 0.5, y, z], mesh("fish")) for i in range(count)]))


def bird_flock(L, name, x, z, count=4):
    birds = [obj("Bird %d" % i, [x + (i % 2) * 1.2, 0, z + (i // 2) * 1.2],
                 [legacy([("bird_idle", 1), ("bird_jump", 0.6), ("bird_fly", 0.8)], "bird_idle")] + mesh("bird"))
             for i in range(count)]
    L.add(obj(name, [x, 0, z], [box([8, 3, 8], [0, 1.5, 0], True), {"type": "BirdTrigger"}], birds, tag="Birds"))


def teleport_cave(L, outside, inside_rect, torch_at):
    """A doorway that takes the bear into a closed cave; a torch inside lights
    it; the way out is a second doorway back beside the first. Both doorways'
    stone frames are solid."""
    x0, x1, z0, z1 = inside_rect
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    edges = edge_walls(L.outline, 6.0)

    def side(name, at, size, inward):
        """A wall of the cave. One standing in the level's own edge wall
        (the same box in the level's wall look) would fight it for the
        pixels of its face, in stripes of both looks: a thin lining of cave
        rock covers its face on the cave's side."""
        def within(c, s):
            return all(abs(at[i] - c[i]) + size[i] / 2 <= s[i] / 2 + 1e-6 for i in range(3))
        lining = None
        if any(within(c, s) for _, c, s in edges):
            thin = [0.02 if inward[i] else size[i] for i in range(3)]
            face = [at[i] + inward[i] * (size[i] / 2 + 0.01) for i in range(3)]
            lining = [obj("Lining", face, shown(thin, "cave_rock"))]
        return obj(name, at, solid(size, "cave_rock"), lining)

    walls = [
        obj("Roof", [cx, 6.5, cz], solid([x1 - x0 + 2, 1, z1 - z0 + 2], "cave_rock")),
        side("Wall N", [cx, 3, z1 + 0.5], [x1 - x0 + 2, 6, 1], [0, 0, -1]),
        side("Wall S", [cx, 3, z0 - 0.5], [x1 - x0 + 2, 6, 1], [0, 0, 1]),
        side("Wall E", [x1 + 0.5, 3, cz], [1, 6, z1 - z0], [-1, 0, 0]),
        side("Wall W", [x0 - 0.5, 3, cz], [1, 6, z1 - z0], [1, 0, 0]),
    ]
    L.add(obj("Cave", [cx, 0, cz], children=walls, layer=0))
    ox, oz = outside
    # The frame (the model's parts round its dark face) stops the camera's
    # wall probe: through its posts the camera came to look out of the
    # stone, half the picture black.
    frame = drawn_boxes("cave_door", slice(1, None))
    # Destinations are given in the world (absolute): the arrival stands clear of
    # both volumes, so the jump happens once.
    L.add(obj("Cave Door", [ox, 1.5, oz], [
        box([3, 3, 1], trigger=True),
        {"type": "Teleport", "absolute": True, "playerPos": r([cx, 0.5, z0 + 3]),
         "cameraPos": r([cx, 4, z0 + 0.5]), "newCameraMode": 0},
    ] + frame + mesh("cave_door")))
    L.add(obj("Cave Exit", [cx, 1.5, z1 - 1], [
        box([3, 3, 1], trigger=True),
        {"type": "Teleport", "absolute": True, "playerPos": r([ox, 0.5, oz - 3]),
         "cameraPos": r([ox, 4, oz - 9]), "newCameraMode": 0},
    ] + frame + mesh("cave_door")))
    L.device("Cave Door", links=[((ox - 1.5, ox + 1.5, oz - 0.5, oz + 0.5), (cx, 0.0, z0 + 3)),
                                 ((cx - 1.5, cx + 1.5, z1 - 1.5, z1 - 0.5), (ox, 0.0, oz - 3))])
    # Each entry into a "LightCave" volume switches the sun: the first
    # fills the cave from floor to roof, so the bear enters it once, as it
    # arrives, however it runs and jumps about inside; the second lies on the
    # way out, so that leaving switches the sun back on (a teleport brings the
    # daylight back only to a bear carrying the torch: one that left without
    # it took the dark out onto the whole level).
    L.add(obj("Cave Light", [cx, 3, cz], [box([x1 - x0 - 0.5, 6, z1 - z0 - 0.5], trigger=True)], tag="LightCave"))
    L.add(obj("Cave Way Out Light", [cx, 1.5, z1 - 1], [box([3, 3, 1], trigger=True)], tag="LightCave"))
    L.add(obj("Torch", torch_at, [box([1, 2, 1], [0, 1, 0], True), {"type": "Torch"}] + mesh("torch")))
    return (cx, cz)


def boss_road(L, template, ax, az, cage_dx, children=None):
    """The road from the door to a boss arena at (ax, az); bear 7 waits beside
    the arena's entrance for the key its boss leaves. `children` reach into
    the arena's copy by name."""
    arena = L.arena(template, ax, az)
    if children:
        arena["children"] = children
    L.cage(BOSS_KEY_ID, [ax + cage_dx, 0, az - 26], key=True)
    L.coin_line((ROAD_X[L.n], 30), (ax, az - 30), 12)


def cliff_key(L, name, x, z, width, height, bear, cage_at, guard=None):
    """A cliff climbed from its south face, the key of `bear` on top, its cage below."""
    L.climb_wall(name, x, z, width, height)
    L.add(L.key(bear, [x, height + 1, z + 4], guard=guard or (name + " Climb")))
    L.cage(bear, cage_at, key=True)


def steps(L, name, tiers):
    """Raised ground in tiers, each on the one before (the first on the
    level's ground), with the ramp that climbs onto it from the tier below:
    tiers of ((x0, x1, z0, z1), top, ramp (x0, x1, z0, z1), its rise's way)."""
    below = 0.0
    for i, (rect, top, ramp, up) in enumerate(tiers):
        L.terrace("%s %d" % (name, i + 1), *rect, top)
        L.ramp("%s Ramp %d" % (name, i + 1), *ramp, below, top, up)
        below = top


def ledge_crate_hearts(L, ledge_at, crate_at, hearts, height=5.0):
    L.ledge("Ledge", *ledge_at, height=height)
    L.crate("Crate", *crate_at)
    for h in hearts:
        L.heart([h[0], L.ground_top(h[0], h[1]) + 1, h[1]])


# ---------------------------------------------------------------------------
# The four levels


def level_1():
    """Meadow and river: the stone push, the props yard, the village."""
    L = new_level(1, "meadow")

    # The river on the west side, flowing north; the crocodile swims in it.
    L.water("River", -70, -50, 34, 156, current=(0, 1.0), banks=True)
    fish_school(L, "Fish", -60, -1.2, 60)
    L.enemy("CrocodileMonster", -63, 112, y=-2.0)
    L.coin_line((-60, 40), (-60, 70), 8, y=-0.6)

    # The stone push: the stone appears at the spawn point when the bear
    # walks into the zone; pushed onto the key it collects it for the bear.
    L.add(obj("Puzzle", [0, 0, 36], children=[obj("SpawnPoint", [-2, 0.8, 36])]))
    L.add(obj("Stone", [-2, 0.8, 36], [{"type": "Body", "mass": 5}, sphere(0.7), {"type": "MiniGameLevel1"}]
              + mesh("stone"), tag="Stone", active=False))
    L.add(obj("Stone Zone", [0, 1, 40], [box([16, 2, 16], trigger=True), {"type": "MiniGameLevel1", "stone": "Stone"}],
              [obj("View", [0, 12, 26], rot=[45, 0, 0])], tag="MiniGame"))
    # The key lies in a pen above the double jump; the stone rolls in under
    # the slot of its south wall, too low for the bear.
    L.block("Stone Pen W", [-5, SHUT / 2, 44], [1, SHUT, 7], material="wood")
    L.block("Stone Pen E", [1, SHUT / 2, 44], [1, SHUT, 7], material="wood")
    L.block("Stone Pen N", [-2, SHUT / 2, 47], [5, SHUT, 1], material="wood")
    L.block("Stone Slot", [-2, (1.6 + SHUT) / 2, 41], [5, SHUT - 1.6, 1], material="wood")
    L.device("Stone", links=[((-8, 8, 32, 40), (-2, 0.0, 44))])
    L.add(L.key(2, [-2, 1, 44], guard="Stone"))
    L.add(obj("Holder", [6, 0.5, 46], [box([1.5, 1, 1.5], trigger=True)] + mesh("holder"), tag="Holder"))
    L.cage(2, [-10, 0, 56], key=True)

    # Props yard: dummies, a ball and a rope to hit.
    L.add(obj("Tutorial Dummy", [15, 0, 62], [{"type": "Body", "isKinematic": True}, box([1, 2, 1], [0, 1, 0]),
                                              {"type": "Dummy"}] + mesh("dummy"), tag="TutorialDummy"))
    L.add(obj("Dummy", [18, 0, 62], [{"type": "Body", "mass": 3}, box([1, 2, 1], [0, 1, 0]), {"type": "Dummy"}]
              + mesh("dummy", "dummy")))
    L.add(obj("Ball", [21, 0.6, 62], [{"type": "Body", "mass": 1}, sphere(0.6), {"type": "BallPhysics"}] + mesh("ball")))
    # Tied 0.5 above its weight: the spring lets the weight down to about
    # y 1, within the bear's attack.
    L.add(obj("Rope", [24, 1.5, 62], [{"type": "Body", "mass": 1}, box([0.5, 0.5, 0.5]),
                                      {"type": "Rope", "jointPos": [0, 0.5, 0], "rope_material": "rope"}]
              + shown([0.5, 0.5, 0.5], "wood")))
    L.coin_ring(20, 66, 3, 8)

    # The village: a sign, a clock on the hall, a windmill, birds, a banner.
    # Clear of the return pad at (-14, 28): walking up to read it must not
    # throw the bear to the hub.
    sign(L, "Sign", [-9, 1, 30], "sign_meadow")
    L.block("Hall", [-22, 2.5, 45], [8, 5, 8], material="wood")
    clock(L, [-22, 4, 40.4])
    L.add(obj("Windmill", [-32, 0, 50], [box([2, 8, 2], [0, 4, 0]),
                                         legacy([("windmill_turn", 4, True)], "windmill_turn", play=True),
                                         {"type": "AnimationOffset", "startTime": 1.5, "speed": 0.8}] + mesh("windmill"),
              [obj("Sails", [-32, 6.5, 51.1], mesh("windmill_sails"))]))
    L.add(obj("Banner", [-14, 3, 52], [{"type": "LookAtCamera"}] + mesh("banner")))
    bird_flock(L, "Birds", -32, 63)

    # The lever lowers the gate blocks in front of the key of bear 4.
    # Its bars fill the gap over the blocks and rise into the lintel.
    L.add(obj("Gate", [0, 0, 95], [gate_animator("Bars", [0, 1.6, 0], [0, 3.0, 0])],
              [obj("Bars", [0, 1.6, 95], mesh("gate_bars"))]))
    # The pen's walls and lintel stand above the double jump; under the
    # lintel the gate's blocks leave too little room for the bear until the
    # lever lowers them into the ground.
    L.block("Gate Block L", [-1, 0.5, 95], [2, 1, 2], material="wood")
    L.block("Gate Block R", [1, 0.5, 95], [2, 1, 2], material="wood")
    L.block("Gate Lintel", [0, (2.2 + SHUT) / 2, 95], [5, SHUT - 2.2, 2], material="wood")
    L.block("Pen W", [-3, SHUT / 2, 98], [1, SHUT, 7], material="wood")
    L.block("Pen E", [3, SHUT / 2, 98], [1, SHUT, 7], material="wood")
    L.block("Pen N", [0, SHUT / 2, 101], [7, SHUT, 1], material="wood")
    L.add(obj("Lever", [6, 0.5, 92], [box([1, 1, 1], trigger=True), {"type": "Animator"},
                                      {"type": "Lever", "outputAnimator": "Gate",
                                       "itemCube": ["Gate Block L", "Gate Block R"], "cinematic": {"text": ""}}]
              + mesh("lever"), tag="Lever"))
    L.device("Lever", gone=["Gate Block L", "Gate Block R"])
    L.add(L.key(4, [0, 1, 98], guard="Lever"))
    L.cage(4, [10, 0, 100], key=True)

    # A cinematic on the way to the forest.
    L.add(obj("Forest Cinematic", [30, 1.5, 90], [box([6, 3, 2], trigger=True), {
        "type": "CinematicTrigger", "cinematics": [
            shot("level_1_forest_1", [30, 8, 80], [25, 0, 0]),
            shot("level_1_forest_2", [30, 6, 82], [15, 0, 0], duration=2.0, line=True)],
        "newPlayerPosition": [30, 0.5, 92], "newPlayerAngle": 0, "endInvoke": "", "dontPlayAgain": True}]))

    # The forest in the north-east: dark rabbits among the trees.
    for i, (x, z) in enumerate([(50, 105), (58, 112), (66, 104), (72, 120), (54, 126), (64, 132)]):
        L.block("Tree %d" % i, [x, 3, z], [1.5, 6, 1.5], material="tree", model="tree")
    L.enemy("DarkRabbit", 56, 108)
    L.enemy("DarkRabbit", 68, 126)
    # The key of bear 6 on the tree house, climbed from its south face.
    cliff_key(L, "Tree House", 62, 112, 6, SHUT, 6, [70, 0, 140])
    L.coin_line((50, 100), (70, 100), 6)

    # Flower meadow with bees; stomp enemies on the open grass.
    L.enemy("BeeEnemies", -30, 125)
    L.enemy("BeeEnemies", -22, 132)
    L.enemy("StompEnemy", 20, 134)
    L.enemy("StompEnemy", 35, 140)
    L.coin_ring(-26, 128, 5, 10)
    L.cage(5, [-26, 0, 150], key=False)
    # The hill east of the village: two tiers, each climbed by its ramp
    # from the west; the coin cage of bear 7 on the top.
    steps(L, "Hill", [((40, 80, 26, 56), 2.0, (32, 40, 36, 46), "+x"),
                      ((56, 76, 32, 50), 4.0, (48, 56, 38, 44), "+x")])
    L.cage(7, [66, 4.0, 41], key=False)

    # The cliff: climbed from the south, the key of bear 3 on top; a ledge and a
    # jump pad by it, a crate to drag.
    cliff_key(L, "Cliff", -20, 100, 8, 8, 3, [-30, 0, 96])
    L.ledge("Ledge", -8, 110)
    for i in range(4):
        L.coin([-9.5 + i, 5.8, 110])
    L.add(obj("Jump Pad", [-8, 0.25, 104], [box([2, 0.5, 2], trigger=True), {"type": "JumpPad", "power": 14,
                                                                            "padType": 0}] + mesh("jump_pad")))
    L.crate("Crate", 12, 80)
    L.heart([-15, 1, 90])
    L.heart([45, 1, 130])
    return L


def level_2():
    """Desert temple: the sliding-tile puzzle, the temple devices, the cave and the guardian."""
    L = new_level(2, "desert")

    # The guardian's arena in the north; bear 7 waits beside its entrance.
    boss_road(L, "GuardianArena", ROAD_X[L.n], 130, 28)

    # The sliding-tile puzzle in the temple court: two slides solve it (tile 7
    # into the empty corner, then tile 6), and its key rises from the floor.
    tiles, names = [], []
    for k in range(8):
        x, y = k % 3, k // 3
        at = [3.0 * (1 - x), 0, 3.0 * (y - 1)]
        correct = [at[0], at[2]]
        if k == 7:
            correct = [3.0 * (1 - 2), 3.0 * (2 - 1)]
        if k == 6:
            correct = [3.0 * (1 - 1), 3.0 * (2 - 1)]
        tiles.append(obj("T%d" % k, [40 + at[0], 0, 50 + at[2]], [
            kinematic(), box([2.6, 1, 2.6], trigger=True), {"type": "SlidingTile3D", "correctPosition": r(correct)},
        ] + mesh("sand_tile")))
        names.append("Tile Puzzle/Tiles/T%d" % k)
    L.add(obj("Tile Puzzle", [40, 0, 50], children=[
        L.key(3, [40, -2, 50], name="Key", guard="Tile Puzzle"),
        obj("Tiles", [40, 0, 50], [{"type": "SlidingPuzzleManager", "gridSize": 3, "tileSpacing": 3,
                                    "key": "Tile Puzzle/Key", "tilesGO": names}], tiles),
    ]))
    L.keys[3] = "Tile Puzzle/Key"
    # Solved, the puzzle raises its key out of the floor.
    L.device("Tile Puzzle", raises={3: [40, 1, 50]})
    L.add(obj("Puzzle Reset", [40, 0.5, 40], [box([2, 1, 2], trigger=True),
                                              {"type": "ResetSlidingPuzzle", "manager": "Tile Puzzle/Tiles"}]
              + mesh("reset_plate")))
    L.add(obj("Puzzle View", [40, 1, 50], [box([10, 2, 10], trigger=True),
                                           {"type": "MiniGameTriggerCamera", "pos": [40, 14, 40], "rot": [55, 0, 0],
                                            "mode": 1}]))
    L.cage(3, [52, 0, 50], key=True)

    # The temple: a button that shows the hidden wall, a spiral door, pots.
    L.add(obj("Ghost Wall", [20, 2, 70], [{"type": "FadeMaterial", "duration": 3}] + mesh("ghost_wall", "ghost")))
    L.add(obj("Temple Button", [20, 0.25, 66], [box([2, 0.5, 2], trigger=True), {"type": "TempleButton",
                                                                               "fade": "Ghost Wall"}]
              + mesh("temple_button")))
    L.add(obj("Spiral Door", [30, 1.5, 75], [box([3, 3, 3], trigger=True),
                                             legacy([("spiral_door_open", 1.5), ("spiral_door_close", 1.5)]),
                                             {"type": "SpiralDoor"}] + mesh("spiral_door")))
    L.add(obj("Pot", [24, 0.5, 80], [box([1, 1, 1]), {"type": "Destructible", "hitPoints": 1,
                                                      "destroyParticles": "PotBreakFX"}] + mesh("pot")))
    # Drawn the size of its box, which stands on the ground.
    L.add(obj("Big Pot", [26, 0.75, 80], [box([1.5, 1.5, 1.5]), {"type": "Destructible", "hitPoints": 3,
                                                                "destroyParticles": "PotBreakFX"}]
              + mesh("pot", size=[1.5, 1.5, 1.5])))
    sign(L, "Sign", [ROAD_X[L.n] + 9, 1, 30], "sign_desert", ui=0, popup=False)
    # The lever by the road shows the guardian's tomb and opens the temple gate.
    L.add(obj("Temple Gate", [10, 0, 60], [gate_animator("Door", [0, 1.9, 0], [0, -4, 0])]
              + drawn_boxes("temple_gate", slice(None)) + mesh("temple_gate"),
              [obj("Door", [10, 1.9, 60], mesh("temple_gate_door"))]))
    L.add(obj("Lever", [6, 0.5, 56], [box([1, 1, 1], trigger=True), {"type": "Animator"}, {
        "type": "Lever", "outputAnimator": "Temple Gate", "itemCube": [],
        "cinematic": shot("level_2_lever", [ROAD_X[L.n], 10, 96], [30, 0, 0], duration=3.0, line=True)}] + mesh("lever"),
              tag="Lever"))

    # The narrow pass with a rock that drops when the bear walks under it.
    # Its west side is a cliff, the key of bear 4 on top.
    L.climb_wall("Pass Cliff", -33, 53, 4, SHUT, 14)
    L.block("Pass E", [-26, 3, 60], [2, 6, 14])
    L.add(obj("Falling Rock", [-29, 6, 60], [{"type": "Body", "isKinematic": True, "mass": 20}, sphere(1.0),
                                             box([4, 6, 3], [0, -3, 0], True), {"type": "NoseTrigger",
                                                                                "rockVFX": "Falling Rock/Rocks",
                                                                                "duskVFX": "Falling Rock/Dust"}]
              + mesh("rock"), [
        obj("Rocks", [-29, 6, 60], [{"type": "ParticleSystem", "playOnCreate": False}], active=False),
        obj("Dust", [-29, 1, 60], [{"type": "ParticleSystem", "playOnCreate": False}], active=False),
    ]))
    L.add(L.key(4, [-33, SHUT + 1, 60], guard="Pass Cliff Climb"))
    L.cage(4, [-40, 0, 80], key=True)

    # Quicksand pit: a fall into it costs the run.
    L.add(obj("Quicksand", [ROAD_X[L.n] - 60, 0.2, 40], [box([8, 0.4, 8], trigger=True), {"type": "Deathzone"}] + mesh("quicksand")))

    # The oasis: water, fennecs and sand bears around it.
    L.water("Oasis", -74, -54, 87, 107)
    fish_school(L, "Fish", -64, -1.0, 97, 3)
    L.enemy("EvilFennec", -40, 95)
    L.enemy("EvilFennec", -44, 115)
    L.enemy("EvilFennec", 60, 95)
    L.enemy("SandBearMonster", -80, 120)
    # The sun temple's stepped platform, climbed from the south; a sand
    # bear keeps its top.
    steps(L, "Sun Temple", [((58, 88, 62, 88), 1.5, (70, 76, 54, 62), "+z"),
                            ((64, 82, 68, 82), 3.0, (70, 76, 62, 68), "+z")])
    L.enemy("SandBearMonster", 73, 76, y=3.0)
    L.coin_ring(-64, 97, 14, 12)
    L.cage(5, [-80, 0, 140], key=False)

    # The cave behind the doorway in the east, with its torch and a key.
    teleport_cave(L, (80, 40), (60, 90, 140, 165), [70, 0, 146])
    L.add(L.key(6, [84, 1, 160], guard="Cave Door"))
    L.cage(6, [85, 0, 30], key=True)

    # Mesa, ledge and crate.
    cliff_key(L, "Mesa", 50, 110, 10, 8, 2, [62, 0, 106])
    ledge_crate_hearts(L, (35, 100), (15, 42), [(-18, 72), (60, 80)])
    return L


def level_3():
    """Snow mountain: platforms, lifts, the icy lake and the yeti."""
    L = new_level(3, "snow")

    boss_road(L, "YetiArena", ROAD_X[L.n], 136, 26)

    # The icy lake with penguins on its shore.
    L.water("Icy Lake", 40, 70, 30, 60)
    L.enemy("EvilPenguin", 36, 45)
    L.enemy("EvilPenguin", 75, 40)
    L.enemy("EvilPenguin", 55, 66)
    L.coin_ring(55, 45, 19, 12)

    # Snow fields: snow monsters and reindeer.
    L.enemy("SnowMonster", -40, 60)
    L.enemy("SnowMonster", -55, 75)
    # The mountain's steps in the north-west: three tiers, the first
    # climbed from the south, the others from the east; a reindeer grazes
    # on the first, a heart waits on the summit.
    steps(L, "Mountain Step", [((-80, -46, 128, 160), 2.0, (-70, -64, 120, 128), "+z"),
                               ((-80, -58, 140, 160), 4.0, (-58, -50, 144, 150), "-x"),
                               ((-80, -70, 148, 160), 6.0, (-70, -62, 152, 158), "-x")])
    # Its roam (5 round it) keeps clear of the second tier's corner, which
    # it would walk into.
    L.enemy("Reindeer", -52, 133, y=2.0)
    L.heart([-74, 7, 155])
    L.enemy("Reindeer", 60, 120)
    L.cage(5, [-70, 0, 60], key=False)
    L.cage(6, [70, 0, 150], key=False)
    sign(L, "Sign", [ROAD_X[L.n] + 9, 1, 32], "sign_snow")

    # The shelf: a plate lifts the bear up to it; a shuttle crosses to the
    # second shelf, a turning plate and a spinner sit between them.
    L.block("Shelf", [-40, HIGH_SHELF / 2, 100], [10, HIGH_SHELF, 10], walkable=False)
    L.add(L.key(2, [-40, HIGH_SHELF + 1, 100], guard="Up Plate"))
    L.device("Up Plate", links=[((-42, -38, 91, 95), (-40, HIGH_SHELF + 0.5, 94.6))])
    # The shuttle's run from the shelf to the far shelf: longer than a running double jump.
    L.device("Shuttle", links=[((-35, -31, 98, 102, HIGH_SHELF), (-15.4, HIGH_SHELF + 0.5, 100))])
    L.cage(2, [-52, 0, 92], key=True)
    L.add(obj("Up Plate", [-40, 0.25, 93], [kinematic()] + solid([4, 0.5, 4], "platform") + [{"type": "MotionPlate", "motion": 0,
                                                                           "direction": 4, "distance": HIGH_SHELF,
                                                                           "timeDelay": 2}], [
        obj("Volume", [-40, 1.25, 93], [box([3.8, 1.5, 3.8], trigger=True)], layer=9)], layer=9))
    L.add(obj("Shuttle", [-33, HIGH_SHELF + 0.25, 100], [kinematic()] + solid([4, 0.5, 4], "platform") + [{"type": "MotionPlate", "motion": 0,
                                                                          "direction": 1, "distance": 16,
                                                                          "timeDelay": 3}], [
        obj("Volume", [-33, HIGH_SHELF + 1.25, 100], [box([3.8, 1.5, 3.8], trigger=True)], layer=9),
    ], layer=9))
    L.block("Far Shelf", [-13, HIGH_SHELF / 2, 100], [4, HIGH_SHELF, 6])
    # A pad that throws the bear forward along its own +z, towards the cliff road.
    L.add(obj("Forward Pad", [-20, 0.25, 70], [box([2, 0.5, 2], trigger=True), {"type": "JumpPad", "power": 16,
                                                                              "padType": 1}] + mesh("jump_pad")))
    L.add(L.key(3, [-13, HIGH_SHELF + 1, 100], guard="Shuttle"))
    L.cage(3, [-8, 0, 90], key=True)
    L.add(obj("Turner", [-56, 0.25, 104], [kinematic()] + solid([4, 0.5, 4], "platform") + [{"type": "MotionPlate", "motion": 1,
                                                                         "direction": 1, "timeDelay": 1,
                                                                         "euler": 0}], [
        obj("Volume", [-56, 1.25, 104], [box([3.8, 1.5, 3.8], trigger=True)], layer=9)], layer=9))
    # The spinner turns through the physics engine; its carrier volume makes the
    # bear ride it.
    L.add(obj("Spinner", [-70, 0.25, 100], [kinematic()] + solid([4, 0.5, 4], "platform") + [{"type": "RotationPlatform",
                                                                          "rotationSpeed": 60}], [
        obj("Ride", [-70, 1.25, 100], [box([3.8, 1.5, 3.8], trigger=True), {"type": "MovingPlateform"}], layer=9),
    ], layer=9))

    # The lift up the ice wall, against its west face. Its step starts the lift
    # the first time and holds the bear as the lift's child; it sits on the
    # floor's body, so the bear rides the floor through the physics engine.
    # The lift stands still while "speed" is 0, then loops: a pause at the
    # foot, up to the wall's top, a pause there, and back down.
    wall_x, wall_z, wall_width, wall_height = 50, 96, 8, 10
    lift_x = wall_x - wall_width / 2 - 2.2
    foot, rise = 0.25, wall_height - 0.5
    keys = [[0, [0, foot, 0]], [0.1, [0, foot, 0]], [0.4, [0, foot + rise, 0]], [0.6, [0, foot + rise, 0]],
            [0.9, [0, foot, 0]], [1, [0, foot, 0]]]
    L.add(obj("Lift", [lift_x, 0, 100], [{"type": "Animator", "speed": 1,
                                          "parameters": [{"name": "speed", "type": 0, "float": 0}],
                                          "states": [{"name": "Lift", "length": 16, "loop": True,
                                                      "speedParameter": "speed",
                                                      "moves": [{"path": "Floor", "keys": keys}]}]}], [
        obj("Floor", [lift_x, foot, 100], [kinematic()] + solid([4, 0.5, 4], "platform"), [
            obj("Step", [lift_x, 1, 100], [box([3.5, 1.5, 3.5], trigger=True), {"type": "LiftTrigger",
                                                                               "liftAnimator": "Lift"}], tag="Lift"),
        ], layer=9),
    ]))
    L.device("Lift", links=[((lift_x - 2, lift_x + 2, 98, 102), (wall_x, wall_height, wall_z + 3))])
    cliff_key(L, "Ice Wall", wall_x, wall_z, wall_width, wall_height, 4, [62, 0, 90], guard=("Ice Wall Climb", "Lift"))
    ledge_crate_hearts(L, (20, 80), (-12, 40), [(-22, 66), (33, 87)])
    return L


def level_4():
    """Beach and islands: the sea, the buggy, the cove door and the turtle."""
    L = new_level(4, "beach")

    # The turtle's arena: its own floor, so the level's ground leaves the square
    # open beneath it (its floor stays off the ground layer of the level).
    ax = ROAD_X[L.n]
    # The beaten turtle leaves its key 1 above its rocks' holder, and its
    # solid shell lies over the arena's middle: the holder stands south of
    # the shell, between it and the way out, so the key comes out in front.
    boss_road(L, "TurtleArena", ax, 130, -28, children=[
        {"name": "Rocks", "position": r([ax + TURTLE_KEY_SPOT[0], TURTLE_KEY_SPOT[1], 130 + TURTLE_KEY_SPOT[2]])}])

    # The sea along the east side; turtles on the sand, a crocodile in the sea.
    L.water("Sea", 60, 100, 30, 170, current=(0.5, 0), banks=True)
    fish_school(L, "Fish", 80, -1.0, 80, 5)
    L.enemy("CrocodileMonster", 80, 120, y=-2.0)
    L.enemy("EvilTurtle", 44, 54)
    L.enemy("EvilTurtle", 48, 90)
    L.enemy("EvilTurtle", -44, 64)
    L.enemy("BeeEnemies", -50, 120)
    L.coin_line((50, 40), (50, 100), 10)

    # The buggy and the post that brings it back.
    # Its wheels reach 0.2 below its box: drawn that much higher, on the sand.
    L.add(obj("Buggy", [30, 1, 30], [{"type": "Body", "mass": 100}, box([2, 1, 4])]
              + mesh("buggy", center=[0, 0.2, 0])))
    L.add(obj("Buggy Reset", [30, 1, 40], [box([3, 2, 3], trigger=True),
                                           {"type": "SpawnVehicle", "respawnPoint": [30, 1, 30], "vehicle": "Buggy"}]))

    # The lighthouse bell rings when the bear steps on its platform; the ring
    # clip's event plays its sparks.
    L.add(obj("Bell", [-30, 4, 40], [legacy([("ring", 1.5)], "ring"), {"type": "TriggerParticle",
                                                                      "particle": ["Bell/Sparks"]}] + mesh("bell"),
              [obj("Sparks", [-30, 4, 40], [{"type": "ParticleSystem", "playOnCreate": False}])]))
    L.add(obj("Bell Step", [-30, 1, 36], [box([3, 2, 3], trigger=True), {"type": "AnimationTrigger", "anim": "Bell"}]))
    # No shop in a level: the ticket shop's popup lives in the hub only.
    sign(L, "Sign", [ROAD_X[L.n] + 9, 1, 34], "sign_beach")

    # The cove behind its own door: a text-mesh counter, 80 coins, on the
    # lintel's beach side, where the bear comes up to the door (the cove
    # side's lintel would hide it).
    L.block("Cove Wall W1", [-60, SHUT / 2, 78.5], [1, SHUT, 17])
    L.block("Cove Wall W2", [-60, SHUT / 2, 101.5], [1, SHUT, 17])
    L.block("Cove Wall S", [-80.5, SHUT / 2, 70], [40, SHUT, 1])
    L.block("Cove Wall N", [-80.5, SHUT / 2, 110], [40, SHUT, 1])
    L.block("Cove Lintel", [-60, (4 + SHUT) / 2, 90], [1, SHUT - 4, 6])
    L.add(obj("Cove Door", [-60, 0, 90], [box([5, 4, 6], [0, 2, 0], True), {"type": "CoinDoor_TextMesh"}], [
        obj("Door", [-60, 2, 90], solid([0.5, 4, 6], "wood", model="door")),
        obj("Frame", [-60, 4, 90]),
        obj("Counter", [-59, 4.5, 90], [{"type": "TextMesh", "text": "80"}]),
    ]))
    L.device("Cove Door", gone=["Cove Door/Door"])
    L.add(L.key(2, [-80, 1, 90], guard="Cove Door"))
    L.cage(2, [-40, 0, 103], key=True)
    L.cage(5, [-85, 0, 80], key=False)

    # The cave in the south-west, reached through its doorway.
    teleport_cave(L, (-40, 10), (-95, -65, -25, 0), [-90, 0, -18])
    L.add(L.key(3, [-70, 1, -5], guard="Cave Door"))
    L.cage(3, [-50, 0, 5], key=True)

    bird_flock(L, "Gulls", 40, 140)
    cliff_key(L, "Cliff", -30, 140, 10, 8, 4, [-45, 0, 135])
    # The ledge stands above the double jump: its top is caught from a jump
    # and climbed, never jumped onto.
    ledge_crate_hearts(L, (35, 70), (24, 44), [(-24, 74)], height=SHUT)
    # The dunes above the shore, the low one climbed from the south, the
    # high one from the west: a heart on the high one.
    steps(L, "Dune", [((38, 58, 106, 130), 2.0, (44, 50, 98, 106), "+z"),
                      ((48, 58, 116, 128), 4.0, (40, 48, 120, 124), "+x")])
    L.heart([53, 5, 122])
    L.device("Ledge")
    # The key floats over the ledge's near edge: the throw from a hang on
    # the edge passes through it, no jump from the ground reaches it.
    L.add(L.key(6, [35, SHUT + 1.3, 69.2], guard="Ledge"))
    L.cage(6, [42, 0, 62], key=True)
    return L


LEVELS = [level_1, level_2, level_3, level_4]


def check_level(L):
    """The rules every level keeps; a broken rule stops the generator."""
    problems = []
    if sorted(L.cages) != list(range(8)):
        problems.append("bears %s caged, expected 0..7" % sorted(L.cages))
    for bear, c in L.cages.items():
        if c["key"] and bear not in L.keys and not (bear == BOSS_KEY_ID and L.arenas):
            problems.append("bear %d has a key cage but no key" % bear)
    if L.coins <= 124:
        problems.append("%d coins: a coin cage needs 125" % L.coins)
    if L.coins > 255:
        problems.append("%d coins: the run's 8-bit coin count wraps after 255" % L.coins)
    for template, square in L.arenas:
        if template == "TurtleArena":
            # The turtle counts layer-0 contacts as wall hits: no level ground under it.
            for t in (t for part in L.outline for t in tiles_around(Rect(*part), L.holes)):
                if t.overlaps(square):
                    problems.append("level ground under the square of %s" % template)
        for o in L.objects:
            p = o.get("position")
            if o.get("template") == template or p is None:
                continue
            if square.x0 < p[0] < square.x1 and square.z0 < p[2] < square.z1:
                problems.append("%s stands in the square of %s" % (o.get("name", o.get("template")), template))
    return problems


def reach_of(L, off=(), rise=level_reach.DOUBLE_JUMP):
    """Where the bear gets to from the level's start with every device
    working but those named in `off`, rising at most `rise` at a time."""
    on = [d for name, d in L.devices.items() if name not in off]
    gone = set(g for d in on for g in d["gone"])
    links = [l for d in on for l in d["links"]]
    pads = L.pads + [p for d in on for p in d["pads"]]
    return level_reach.reach(L.grid, L.start, gone, links, pads, rise=rise, ledges="Ledge" not in off)


def check_ground(L):
    """Every raised piece of ground is walked onto, up its ramps, with no
    jump (the enemies' way and the bear's)."""
    problems = []
    walked = reach_of(L, rise=level_reach.STEP)
    for x0, x1, z0, z1, top, name in L.terraces:
        on = [c for c, h in walked if abs(h - top) < 0.05 and x0 < L.grid.centre(c)[0] < x1 and
              z0 < L.grid.centre(c)[1] < z1]
        if not on:
            problems.append("%s is not walked onto from the start" % name)
    return problems


PICKUPS = ("Coin", "Heart", "Key")


def check_pickups(L):
    """No coin, heart or key is sunk in a solid (a raised tier's block, a
    wall): it would show half under the floor. A key a device raises from
    under the floor lies there on purpose."""
    raised = {k for d in L.devices.values() for k in d["raises"]}
    solids = [s for s in level_reach.solids_of(L.objects) if not s[0].startswith("Ground")]
    problems = []

    def visit(objects):
        for o in objects:
            p = o.get("position")
            key = next((c.get("keyID") for c in o.get("components", []) if c.get("type") == "Collectible"), None)
            if p and o.get("tag") in PICKUPS and not (o.get("tag") == "Key" and key in raised):
                for name, x0, x1, y0, y1, z0, z1, _ in solids:
                    if x0 < p[0] < x1 and y0 < p[1] < y1 and z0 < p[2] < z1:
                        problems.append("%s at %s is sunk in %s (its top at %s)" % (o["name"], r(p), name, r(y1)))
            visit(o.get("children", []))

    visit(L.objects)
    return problems


def check_reach(L):
    """Every key and cage is reached with the level's devices working, and
    no key guarded by a device or ability is reached without it."""
    problems = []
    solids = level_reach.solids_of(L.objects)
    L.grid = level_reach.Grid(bounds(L.outline), solids, L.waters)
    everything = reach_of(L)
    raised = {b: at for d in L.devices.values() for b, at in d["raises"].items()}
    for bear, at in sorted(L.key_at.items()):
        guard = L.guards.get(bear)
        if guard is None:
            problems.append("key %d waits behind no device" % bear)
            continue
        guards = list(guard) if isinstance(guard, tuple) else [guard]
        missing = [g for g in guards if g not in L.devices]
        if missing:
            problems.append("key %d waits behind %s, which the level lacks" % (bear, ", ".join(missing)))
            continue
        if not level_reach.touches(L.grid, everything, raised.get(bear, at)):
            problems.append("key %d at %s is out of reach even with every device working" % (bear, r(at)))
        if level_reach.touches(L.grid, reach_of(L, guards), at):
            problems.append("key %d at %s is reached without %s" % (bear, r(at), " or ".join(guards)))
    for bear, c in sorted(L.cages.items()):
        if not level_reach.touches(L.grid, everything, [c["pos"][0], c["pos"][1] + 1, c["pos"][2]], 1.5):
            problems.append("cage %d at %s is out of reach" % (bear, r(c["pos"])))
    door = L.cages[0]["pos"]
    if level_reach.touches(L.grid, reach_of(L, ["Coin Door"]), [door[0], door[1] + 1, door[2]], 1.5):
        problems.append("the coin cage of bear 0 is reached past a shut coin door")
    return problems


def check_enemies(L):
    """Every enemy stands on a floor, clear of the solids about it."""
    problems = []
    for o in L.objects:
        t = o.get("template", "")
        if t in ENEMIES:
            x, y, z = o["position"]
            cell = L.grid.cell_of(x, z)
            if not any(abs(h - y) <= 0.5 for h, _ in L.grid.stands(cell, set())) and cell not in L.grid.waters:
                problems.append("%s at %s stands on no floor" % (t, r([x, y, z])))
    return problems


def check_arenas(L):
    """From the middle of each arena, once its boss is beaten, the bear gets
    out to the cage its key opens (or onto a pad back to the hub)."""
    problems = []
    cage = L.cages.get(BOSS_KEY_ID, {}).get("pos")
    for template, square in L.arenas:
        mid = [(square.x0 + square.x1) / 2, 0.0, (square.z0 + square.z1) / 2]
        t = level_reach._template(template)
        pads, home = [], False
        for child in level_reach_children(t):
            o, at = child
            if level_reach._has(o, "ReturnHub"):
                home = True
            pad = level_reach._comp(o, "JumpPad")
            if pad:
                power = pad.get("power", 10)
                pads.append((mid[0] + at[0] - 1, mid[0] + at[0] + 1, mid[2] + at[2] - 1, mid[2] + at[2] + 1,
                             power * power / 50.0, power * 0.6))
        # By what the arena shows: walking, its pads and ramps; no jump over a wall.
        seen = level_reach.reach(L.grid, mid, set(), [l for d in L.devices.values() for l in d["links"]],
                                 L.pads + pads, rise=level_reach.STEP)
        if not home and not (cage and level_reach.touches(L.grid, seen, [cage[0], 1, cage[2]], 1.5)):
            problems.append("%s has no way out to bear %d's cage" % (template, BOSS_KEY_ID))
    return problems


def level_reach_children(o, at=(0.0, 0.0, 0.0)):
    """Every object of a template, shown or not yet, with its place in the template."""
    for c in o.get("children", []):
        p = c.get("position", [0, 0, 0])
        here = (at[0] + p[0], at[1] + p[1], at[2] + p[2])
        yield c, here
        yield from level_reach_children(c, here)


# How near to another level's object under another name an object of a
# level may stand: any nearer and the two levels share that place.
NEAR = 2.0


def check_layouts(levels):
    """No two levels share a layout: no two share their ground outline, and
    no object of one stands at the place another level has an object of the
    same name, or within NEAR of another level's object of another name."""
    problems = []
    for i, A in enumerate(levels):
        for B in levels[i + 1:]:
            if sorted(A.outline) == sorted(B.outline):
                problems.append("level_%d has the ground outline of level_%d" % (B.n, A.n))
    placed = [(L.n, o.get("name", o.get("template")), o["position"]) for L in levels for o in L.objects
              if "position" in o and ("name" in o or "template" in o)]
    for i, (la, na, pa) in enumerate(placed):
        for lb, nb, pb in placed[i + 1:]:
            if la == lb:
                continue
            d = math.hypot(pa[0] - pb[0], pa[2] - pb[2])
            if na == nb and d < 1e-3 and abs(pa[1] - pb[1]) < 1e-3:
                problems.append("%s at %s stands in level_%d too" % (na, r(pa), la))
            elif na != nb and d < NEAR:
                problems.append("level_%d's %s at %s stands where level_%d has %s at %s" %
                                (lb, nb, r(pb), la, na, r(pa)))
    return problems


# Grounds whose colours lie closer than this (in RGB) read as one ground.
ALIKE_GROUND = 0.2


def ground_colour(L):
    with open(os.path.join(ROOT, "content", "data", "Materials.json"), encoding="utf-8") as f:
        materials = json.load(f)
    materials = materials.get("materials", materials)
    return materials[L.look["ground"]]["color"][:3]


def check_openings(levels, colour=ground_colour):
    """No two levels open on one view: the first sight past the coin door is
    the yard's floor, its ground and the two cages. Two levels whose yards
    are floored alike (both flat or both ramped), whose grounds are of about
    one colour and whose cages stand at the same places of their lanes look
    the same there."""
    problems = []
    for i, A in enumerate(levels):
        for B in levels[i + 1:]:
            same_floor = bool(A.frame.get("ramp")) == bool(B.frame.get("ramp"))
            same_cages = all(math.hypot(a[0] - b[0], a[1] - b[1]) < 1.0 for a, b in zip(A.opening, B.opening))
            if same_floor and same_cages and math.dist(colour(A), colour(B)) < ALIKE_GROUND:
                problems.append("level_%d opens as level_%d does: its cages stand where level_%d's do, "
                                "on a ground of about its colour" % (B.n, A.n, A.n))
    return problems


def render(scene):
    return json.dumps(scene, indent=1, ensure_ascii=False) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="exit 1 when a written scene would change")
    args = ap.parse_args(argv)
    stale = []
    levels = [make().build() for make in LEVELS]
    problems = check_layouts(levels) + check_openings(levels)
    for L in levels:
        problems += ["level_%d: %s" % (L.n, p)
                     for p in check_level(L) + check_pickups(L) + check_reach(L) + check_ground(L) + check_enemies(L) + check_arenas(L)]
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        return 2
    for L in levels:
        text = render(L.scene())
        path = os.path.join(SCENES, "level_%d.json" % L.n)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        if args.check:
            stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            print("wrote %s" % os.path.relpath(path, ROOT))
    if stale:
        for p in stale:
            print("%s differs from what tools/levels.py writes; run it and commit the result" %
                  os.path.relpath(p, ROOT), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
