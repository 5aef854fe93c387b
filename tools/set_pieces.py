"""Drawn scenery shared by the scene writers under tools/: models placed by
their centre or their feet, houses and rings of things. Every position is
the world's: the groups these go into stand at the origin."""
import math

from levels import box, mesh_parts, obj, r


def thing(name, mesh_name, pos, size, material, rot=None, solid=False):
    """A drawn model stretched to `size`, its centre at `pos`; a solid one
    has a box collider of that size too."""
    comps = [{"type": "MeshHolder", "mesh": mesh_name, "size": r(list(size))}, {"type": "Renderer", "material": material}]
    if solid:
        comps.insert(0, box(size))
    return obj(name, pos, comps, rot=rot)


def lathe_collider(profile, sides=12):
    """A mesh collider of a unit primitive turned about its upright axis:
    the `profile` gives (radius, height) from its top to its bottom, a point
    of radius 0 standing on the axis; the corners lie where the drawn
    primitive has them (`sides` round, the first along +x). The shape is
    convex and every face turns outwards, so what stands or looks against
    the drawn model meets it from any side."""
    verts, rings = [], []
    for radius, y in profile:
        ring = []
        for k in range(1 if radius == 0 else sides):
            a = 2 * math.pi * k / sides
            ring.append(len(verts))
            verts.append([radius * math.cos(a), y, radius * math.sin(a)])
        rings.append(ring)
    middle = [sum(v[i] for v in verts) / len(verts) for i in range(3)]

    def outwards(a, b, c):
        u = [verts[b][i] - verts[a][i] for i in range(3)]
        w = [verts[c][i] - verts[a][i] for i in range(3)]
        n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
        off = [(verts[a][i] + verts[b][i] + verts[c][i]) / 3 - middle[i] for i in range(3)]
        return [a, b, c] if sum(n[i] * off[i] for i in range(3)) > 0 else [a, c, b]

    tris = []
    for upper, lower in zip(rings, rings[1:]):
        for k in range(sides):
            a, b = upper[k % len(upper)], upper[(k + 1) % len(upper)]
            c, d = lower[k % len(lower)], lower[(k + 1) % len(lower)]
            if a != b:
                tris += outwards(a, b, c)
            if c != d:
                tris += outwards(b, d, c)
    return {"type": "MeshCollider", "vertices": [r(v) for v in verts], "triangles": tris}


# The solid shapes of drawn primitives, one template each, which a scene
# places stretched by its scale: the unit cone (its apex over a base of
# radius 0.5, closed underneath) and the unit sphere's rings, pole to pole.
SOLID_SHAPES = {
    "SolidCone": [(0, 0.5), (0.5, -0.5), (0, -0.5)],
    "SolidSphere": [(r(0.5 * math.cos(math.pi / 2 - math.pi * k / 6)), r(0.5 * math.sin(math.pi / 2 - math.pi * k / 6)))
                    for k in range(7)],
}


def solid_shape_templates():
    """The templates of SOLID_SHAPES by name, as their files hold them."""
    return {name: obj(name, None, [lathe_collider(profile)]) for name, profile in SOLID_SHAPES.items()}


def solid_shape(name, size, center=(0, 0, 0)):
    """A copy of a solid shape's template stretched to `size` about `center`
    in its parent's frame."""
    return {"template": name, "position": r(list(center)), "scale": r(list(size))}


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
        roof["children"] = [solid_shape("SolidCone", roof_size)]
    return obj(name, None, children=[
        thing("Walls", "box", [x, h / 2, z], [w, h, w], "wood", rot=[0, yaw, 0], solid=solid),
        roof,
        thing("Door", "box", [x + (w / 2 + 0.01) * ahead[0], 0.8 * size, z + (w / 2 + 0.01) * ahead[1]],
              [0.9 * size, 1.6 * size, 0.05], "hedge", rot=[0, yaw, 0]),
    ])


def tree(name, x, z, height=6.0, width=1.8, solid=False):
    """A tree on the ground; a solid one has colliders of its trunk and crown."""
    size = [width, height, width]
    t = thing(name, "tree", [x, height / 2, z], size, "tree")
    if solid:
        t["components"].insert(0, box([width * 0.3, height, width * 0.3]))
        # The crown is solid as the trunk is: the camera's wall probe stops
        # under or beside it instead of showing the inside of the leaves,
        # and a bear that jumps into it is stopped there rather than hidden.
        crown = model_part("tree", "sphere")
        t["children"] = [solid_shape("SolidSphere", [size[i] * crown["scale"][i] for i in range(3)],
                                     [size[i] * crown["position"][i] for i in range(3)])]
    return t


def model_part(mesh, shape):
    """The first part of that shape in a model of the mesh library."""
    return next(p for p in mesh_parts(mesh) if p["shape"] == shape)
