"""Where the bear can get to in a level, on a grid of 1 x 1 columns.

Every solid collider that nothing pushes about is a span of height in the
columns it covers; the bear stands on a span's top where the column is clear
for its height above it. From a standing place it walks or jumps to a
neighbouring column's standing place up to DOUBLE_JUMP higher, and drops to
any lower one. The level's devices and abilities add their own moves (a
link: from a rectangle to a standing place) and take away solids (a door
that sinks, a gate lowered). A device that is off leaves its solids where
they stand and gives none of its moves.

The grid is coarse and generous to the bear: a column counts as covered
only where a solid overlaps it, and a key counts as touched from any column
within reach of it, so "out of reach" is a safe answer.
"""
import json
import math
import os
from collections import deque

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEMPLATES = os.path.join(ROOT, "content", "templates")

# Feet's rise of the bear's double jump (the second press at the first
# jump's top), rounded up; tests/Scripts/PlayerControllerTest.cpp measures
# the Player's jump against it.
DOUBLE_JUMP = 5.6
# The bear's height (its capsule), its reach beside it, a key's radius.
BEAR_HEIGHT = 2.0
REACH = 1.5
KEY_RADIUS = 0.6
# Hands over the head: a ledge caught at the top of a jump.
LEDGE_REACH = DOUBLE_JUMP + BEAR_HEIGHT
CELL = 1.0
# What the bear walks up without a jump.
STEP = 0.45


def _template(name):
    with open(os.path.join(TEMPLATES, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def _has(o, kind):
    return any(c.get("type") == kind for c in o.get("components", []))


def _comp(o, kind):
    for c in o.get("components", []):
        if c.get("type") == kind:
            return c
    return None


def _movable(o):
    b = _comp(o, "Body")
    return b is not None and not b.get("isKinematic", False)


def solids_of(objects, offset=(0.0, 0.0, 0.0), local=False, prefix=""):
    """(path, x0, x1, y0, y1, z0, z1, layer) of every solid box that nothing pushes,
    from objects in world coordinates (or `local` ones under `offset`)."""
    out = []
    for o in objects:
        if o.get("active") is False:
            continue
        if "template" in o:
            if not o["template"].endswith("Arena"):
                continue  # enemies and the game's own objects: nothing that stays put
            t = _template(o["template"])
            p = o.get("position", t.get("position", [0, 0, 0]))
            if _movable(t):
                continue
            out += solids_of([dict(t, position=[0, 0, 0])], tuple(p), True, o["template"] + ":")
            continue
        p = o.get("position")
        world = list(offset) if p is None else ([offset[i] + p[i] for i in range(3)] if local else list(p))
        path = prefix + o.get("name", "?")
        if _movable(o):
            continue
        tilt = o.get("rotation", [0, 0, 0])
        for c in o.get("components", []):
            if c.get("type") == "BoxCollider" and not c.get("isTrigger"):
                s, ctr = c["size"], c.get("center", [0, 0, 0])
                x, y, z = world[0] + ctr[0], world[1] + ctr[1], world[2] + ctr[2]
                if tilt[0] or tilt[2]:
                    out += slope_columns(path, (x, y, z), s, tilt, o.get("layer", 0))
                    continue
                out.append((path, x - s[0] / 2, x + s[0] / 2, y - s[1] / 2, y + s[1] / 2, z - s[2] / 2,
                            z + s[2] / 2, o.get("layer", 0)))
        kids = [dict(k) for k in o.get("children", [])]
        out += solids_of(kids, tuple(world), local, path + "/")
    return out


def slope_columns(path, centre, size, tilt, layer):
    """A box tilted about x or about z (a ramp), as one span per column it
    covers: from the box's lowest point up to its top face's height at the
    column's middle. A yaw besides the tilt is not modelled."""
    if tilt[0] and tilt[2]:
        raise ValueError("%s: tilted about both x and z" % path)
    a = math.radians(tilt[0] or tilt[2])
    c, s = math.cos(a), math.sin(a)
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    cx, cy, cz = centre
    if tilt[0]:
        # About x: (y, z) turn; +z tilts down for a positive angle.
        normal = (0.0, c, s)
        reach_x, reach_z = hx, abs(hz * c) + abs(hy * s)
        low = cy - abs(hz * s) - abs(hy * c)
    else:
        # About z: (x, y) turn; +x tilts up for a positive angle.
        normal = (-s, c, 0.0)
        reach_x, reach_z = abs(hx * c) + abs(hy * s), hz
        low = cy - abs(hx * s) - abs(hy * c)
    top = (cx + normal[0] * hy, cy + normal[1] * hy, cz + normal[2] * hy)
    out = []
    x0, x1, z0, z1 = cx - reach_x, cx + reach_x, cz - reach_z, cz + reach_z
    # Columns of CELL, the same grid as the level's (on whole units).
    for i in range(int(math.floor(x0)), int(math.ceil(x1))):
        for k in range(int(math.floor(z0)), int(math.ceil(z1))):
            mx, mz = min(max(i + 0.5, x0), x1), min(max(k + 0.5, z0), z1)
            h = top[1] - (normal[0] * (mx - top[0]) + normal[2] * (mz - top[2])) / normal[1]
            if h > low:
                out.append((path, max(i, x0), min(i + 1, x1), low, h, max(k, z0), min(k + 1, z1), layer))
    return out


class Grid:
    def __init__(self, bounds, solids, waters):
        self.x0, self.x1, self.z0, self.z1 = bounds
        self.nx = int(math.ceil((self.x1 - self.x0) / CELL))
        self.nz = int(math.ceil((self.z1 - self.z0) / CELL))
        self.spans = {}
        for s in solids:
            for cell in self.cells(s[1], s[2], s[5], s[6]):
                self.spans.setdefault(cell, []).append((s[3], s[4], s[7], s[0]))
        self.waters = {}
        for x0, x1, z0, z1, top in waters:
            for cell in self.cells(x0, x1, z0, z1):
                self.waters[cell] = max(top, self.waters.get(cell, -1e9))

    def cells(self, x0, x1, z0, z1):
        i0 = max(0, int(math.floor((x0 - self.x0) / CELL + 1e-6)))
        i1 = min(self.nx, int(math.ceil((x1 - self.x0) / CELL - 1e-6)))
        k0 = max(0, int(math.floor((z0 - self.z0) / CELL + 1e-6)))
        k1 = min(self.nz, int(math.ceil((z1 - self.z0) / CELL - 1e-6)))
        return [(i, k) for i in range(i0, i1) for k in range(k0, k1)]

    def cell_of(self, x, z):
        return (int((x - self.x0) // CELL), int((z - self.z0) // CELL))

    def centre(self, cell):
        return (self.x0 + (cell[0] + 0.5) * CELL, self.z0 + (cell[1] + 0.5) * CELL)

    def stands(self, cell, gone):
        """Heights the bear can stand at in a column, lowest first; with
        each, the ledge layer's flag (a top it can catch)."""
        spans = [s for s in self.spans.get(cell, []) if s[3] not in gone]
        out = []
        for y0, y1, layer, _ in spans:
            if all(not (o0 < y1 + BEAR_HEIGHT and o1 > y1 + 1e-3) for o0, o1, _, _ in spans):
                out.append((y1, layer == 9))
        if cell in self.waters:
            out.append((self.waters[cell], False))
        return sorted(out)

    def clear(self, cell, y, gone):
        """True when the bear's body fits in the column from `y` up."""
        return all(not (s[0] < y + BEAR_HEIGHT - 1e-3 and s[1] > y + 1e-3)
                   for s in self.spans.get(cell, []) if s[3] not in gone)


def reach(grid, start, gone, links, pads, rise=DOUBLE_JUMP, ledges=True):
    """Every (cell, height) the bear gets to from `start` (x, y, z), rising
    at most `rise` from one column to the next (a pad adds its lift). A link
    is ((x0, x1, z0, z1[, lowest height]), (x, y, z))."""
    jump = rise
    seen = set()
    todo = deque()

    def put(cell, h):
        key = (cell, round(h, 1))
        if key not in seen and 0 <= cell[0] < grid.nx and 0 <= cell[1] < grid.nz:
            seen.add(key)
            todo.append((cell, h))

    def land(cell, h):
        """The standing place a fall from `h` in `cell` ends on."""
        below = [y for y, _ in grid.stands(cell, gone) if y <= h + 0.41]
        return max(below) if below else None

    c = grid.cell_of(start[0], start[2])
    put(c, land(c, start[1]) if land(c, start[1]) is not None else start[1])
    while todo:
        cell, h = todo.popleft()
        x, z = grid.centre(cell)
        for rect, dest in links:
            if rect[0] - REACH <= x <= rect[1] + REACH and rect[2] - REACH <= z <= rect[3] + REACH:
                if len(rect) == 5 and h < rect[4]:
                    continue  # a move that needs the bear up at a height
                put(grid.cell_of(dest[0], dest[2]), dest[1])
        rise = jump
        for px0, px1, pz0, pz1, lift, throw in pads:
            if px0 <= x <= px1 and pz0 <= z <= pz1:
                rise = jump + lift
                r = int(throw / CELL)
                for di in range(-r, r + 1):
                    for dk in range(-r, r + 1):
                        n = (cell[0] + di, cell[1] + dk)
                        for y, _ in grid.stands(n, gone):
                            if y <= h + rise:
                                put(n, y)
        for di, dk in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            n = (cell[0] + di, cell[1] + dk)
            for y, ledge in grid.stands(n, gone):
                if y <= h + (LEDGE_REACH if ledge and ledges else rise) and grid.clear(n, max(y, h), gone):
                    put(n, y)
            # Off an edge: down to what lies below.
            if grid.clear(n, h, gone):
                y = land(n, h)
                if y is not None:
                    put(n, y)
    return seen


def touches(grid, seen, point, radius=KEY_RADIUS):
    """True when the bear, somewhere it gets to, touches a sphere at `point`."""
    px, py, pz = point
    for cell, h in seen:
        x, z = grid.centre(cell)
        if (x - px) ** 2 + (z - pz) ** 2 > (REACH + radius) ** 2:
            continue
        if py + radius >= h and py - radius <= h + BEAR_HEIGHT + DOUBLE_JUMP:
            return True
    return False
