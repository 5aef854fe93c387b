"""Drawn scenery shared by the scene writers under tools/: models placed by
their centre or their feet, houses and rings of things. Every position is
the world's: the groups these go into stand at the origin."""
import math

from levels import box, obj, r


def thing(name, mesh_name, pos, size, material, rot=None, solid=False):
    """A drawn model stretched to `size`, its centre at `pos`; a solid one
    has a box collider of that size too."""
    comps = [{"type": "MeshHolder", "mesh": mesh_name, "size": r(list(size))}, {"type": "Renderer", "material": material}]
    if solid:
        comps.insert(0, box(size))
    return obj(name, pos, comps, rot=rot)


def cone_collider(size, sides=12):
    """A mesh collider of the drawn cone stretched to `size` (its base a
    polygon of `sides`, corners where the drawn model has them), closed
    underneath, each face turned outwards: what stands or looks against the
    drawn cone meets it, from above, the side or below."""
    w, h, d = size[0] / 2, size[1] / 2, size[2] / 2
    verts = [[0, h, 0], [0, -h, 0]]
    for k in range(sides):
        a = 2 * math.pi * k / sides
        verts.append([w * math.cos(a), -h, d * math.sin(a)])
    tris = []
    for k in range(sides):
        a, b = 2 + k, 2 + (k + 1) % sides
        tris += [0, b, a, 1, a, b]
    return {"type": "MeshCollider", "vertices": [r(v) for v in verts], "triangles": tris}


def figure(name, mesh_name, pos, material, yaw=0, scale=1.0):
    """A character model at its own size, feet at `pos`."""
    comps = [{"type": "MeshHolder", "mesh": mesh_name, "size": [scale, scale, scale]},
             {"type": "Renderer", "material": material}]
    return obj(name, pos, comps, rot=[0, yaw, 0])


def facing(frm, to):
    """The yaw (degrees, 0 along +z) that looks from `frm` towards `to`."""
    return math.degrees(math.atan2(to[0] - frm[0], to[2] - frm[2]))


def ring(cx, cz, radius, count, start=0.0):
    """`count` points round a circle, from the angle `start` (0 along +z)."""
    for i in range(count):
        a = start + 2 * math.pi * i / count
        yield i, cx + radius * math.sin(a), cz + radius * math.cos(a)


def house(name, x, z, yaw, solid=False, size=1.0):
    """A small house with a red roof and its door on the side `yaw` faces."""
    w, h = 3 * size, 2.5 * size
    ahead = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
    roof_size = [w * 4 / 3, 1.6 * size, w * 4 / 3]
    roof = thing("Roof", "cone", [x, h + 0.8 * size, z], roof_size, "car_red", rot=[0, yaw, 0])
    # A solid house's roof is solid as its walls are: the bear that jumps
    # onto it stands on it, not in it, and the camera's wall probe stops at
    # it instead of looking from inside the roof.
    if solid:
        roof["components"].insert(0, cone_collider(roof_size))
    return obj(name, None, children=[
        thing("Walls", "box", [x, h / 2, z], [w, h, w], "wood", rot=[0, yaw, 0], solid=solid),
        roof,
        thing("Door", "box", [x + (w / 2 + 0.01) * ahead[0], 0.8 * size, z + (w / 2 + 0.01) * ahead[1]],
              [0.9 * size, 1.6 * size, 0.05], "hedge", rot=[0, yaw, 0]),
    ])


def tree(name, x, z, height=6.0, width=1.8, solid=False):
    """A tree on the ground; a solid one has its trunk's collider."""
    t = thing(name, "tree", [x, height / 2, z], [width, height, width], "tree")
    if solid:
        t["components"].insert(0, box([width * 0.3, height, width * 0.3]))
    return t
