#!/usr/bin/env python3
"""Writes the sandbox driving level (content/scenes/Forest.scene.json): a 480 m height field with a flat
yard, a 20 degree slope up to a plateau, a mud patch, a shallow river with water, trees and rocks, sky and
fog, every vehicle template under the vehicle container and the in-level canvas. The world answers the
vehicle: the river has a current that carries the logs it keeps sending down once the vehicle has
reached it, a lake beside the yard is deep enough to put the camera under water, deep water and the
lake drag at the vehicle, breakable trees ("tree15") and a shaking grove stand beside the run, a rock
can be blown up (key E), and an action and a fog zone change the view. The scenery's bodies are
templates (content/templates/Pine*, Rock*, Shrub*); the scene places instances of them. It also writes
the scenery other levels place: the winch's trees with their standing and loose forms (PineTree, FirTree,
BirchTree), logs and rock fragments.

World layout (metres, Y up): the run, a flat straight of ~385 m, goes along +Z at x = START_X from the
start point near the south edge; the 20 degree slope rises across the whole field at its north end, up
to the plateau; the river runs along Z east of the run; the mud patch lies between them. Run it after
changing the layout and commit what it writes (tools/make_content.py runs every generator)."""
import math
import random
import struct
import zlib

import content_json
import sandbox_missions
import level_camera

MAPS = "textures/terrain/Sandbox_"  # under content/
SCENE = "Forest"
VEHICLES = ["Truck", "SixWheelTruck", "Jeep", "ATV"]  # child i is free vehicle i and career state i's vehicle
STATES = 9  # the career list has nine levels in this scene; states 4..8 have vehicles of their own

SIZE, SAMPLES = 480.0, 193  # 2.5 m between samples; the fastest vehicle needs ~375 m to reach its top speed
HALF = SIZE / 2              # and brake, so the run is long and the field wider than a usual level
START = (-40.0, -225.0)  # x, z of the start point; vehicles face +Z
SLOPE_Z, SLOPE_DEG, SLOPE_LEN = 160.0, 20.0, 36.0  # the slope's foot, angle and horizontal length
RIVER_X, RIVER_WIDTH, RIVER_DEPTH = 70.0, 14.0, 0.9
WATER_LEVEL = -0.35
MUD = (-15.0, 25.0, -120.0, -70.0)  # x0, x1, z0, z1
MUD2 = (-32.0, -12.0, 60.0, 90.0)  # a second, smaller patch east of the run, north of the yard's middle
LAKE, LAKE_RADIUS, LAKE_DEPTH = (-82.0, -10.0), 16.0, 8.2  # centre (x, z); the bed lies 8.5 m down, so
# the chase camera, 6 m above a vehicle on the bed, is under water too
FLAT = (-100.0, 60.0)  # x range of the yard kept flat (besides the river bed)
RISE = math.tan(math.radians(SLOPE_DEG)) * SLOPE_LEN
H_MIN, H_RANGE = -10.0, 48.0  # the height map's black and white, in metres (the lake's bed is the lowest)
CELLS = 192  # splat-map cells a side (2.5 m)


def smoothstep(e0, e1, x):
    t = min(max((x - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def noise(x, z, scale, seed):
    """Smooth value noise from a few sines: enough to break up flat hills."""
    s = seed * 1.7
    return (math.sin(x / scale + s) * math.cos(z / scale * 1.3 - s) + 0.5 * math.sin((x + z) / (scale * 0.6) + 2 * s)
            ) / 1.5


def slope_height(z):
    # A ramp with a rounded foot and top (3 m each), exactly SLOPE_DEG in between.
    r = 3.0
    k = math.tan(math.radians(SLOPE_DEG))
    if z <= SLOPE_Z - r:
        return 0.0
    if z < SLOPE_Z + r:
        return k * (z - SLOPE_Z + r) ** 2 / (4 * r)
    top = SLOPE_Z + SLOPE_LEN
    if z <= top - r:
        return k * (z - SLOPE_Z)
    if z < top + r:
        return RISE - k * (top + r - z) ** 2 / (4 * r)
    return RISE


def height(x, z):
    h = slope_height(z)
    top = SLOPE_Z + SLOPE_LEN
    # The plateau rolls gently and rises towards the far edge.
    h += smoothstep(top + 4, top + 20, z) * (1.2 * (1 + noise(x, z, 14, 2)) + 8 * smoothstep(HALF - 18, HALF, z))
    # Low swells either side of the yard, before the slope.
    side = max(smoothstep(FLAT[0], FLAT[0] - 20, x), smoothstep(RIVER_X + 10, RIVER_X + 30, x))
    h += side * smoothstep(SLOPE_Z, SLOPE_Z - 10, z) * 1.6 * (1 + noise(x, z, 12, 4))
    # Hills close the field off at the sides and behind the start.
    edge = max(smoothstep(HALF - 7, HALF, abs(x)), smoothstep(-HALF + 5, -HALF, z))
    h += edge * (10 + 4 * noise(x, z, 8, 3))
    # The river bed: a smooth trough along Z that springs from the slope's foot.
    d = abs(x - RIVER_X) / (RIVER_WIDTH / 2)
    if d < 1.6:
        depth = RIVER_DEPTH * smoothstep(SLOPE_Z - 5, SLOPE_Z - 30, z)
        h -= depth * max(0.0, 1 - d * d / 1.6 ** 2) ** 1.5 * 1.25
    # The lake: a flat bed and shores of about 30 degrees, so a vehicle can drive in.
    dl = math.hypot(x - LAKE[0], z - LAKE[1]) / LAKE_RADIUS
    if dl < 1.3:
        h -= (LAKE_DEPTH + 0.3) * (1 - smoothstep(0.55, 1.3, dl))
    return h


# Ground layers, in the terrain's order: mud first (what the wheels' mud detection reads), then grass,
# rock on steep ground, dirt on the river bed, the run's track and the worn slope.
LAYERS = [("mud", 3), ("grass", 6), ("rock", 8), ("dirt", 4)]  # texture, metres a repeat


def layer_weights(x, z, h, steep):
    mud = 0.0
    for x0, x1, z0, z1 in (MUD, MUD2):
        mud = max(mud, min(1.0, min(x - x0, x1 - x, z - z0, z1 - z) / 4 + 0.25 * noise(x, z, 4, 5)))
    rock = smoothstep(math.tan(math.radians(24)), math.tan(math.radians(34)), steep)
    track = smoothstep(4.5, 1.5, abs(x - START[0])) * smoothstep(SLOPE_Z + SLOPE_LEN + 6, SLOPE_Z + SLOPE_LEN, z)
    dirt = max(smoothstep(-0.1, -0.35, h), 0.85 * track * (0.85 + 0.15 * noise(x, z, 3, 6)),
               0.3 * smoothstep(math.tan(math.radians(12)), math.tan(math.radians(19)), steep))
    rest = max(0.0, 1 - mud - rock - dirt)
    return [mud, rest, rock, dirt]


def png(path, width, height, rows, colour_type, bit_depth):
    """rows: top row first (the far edge, +Z), each the bytes of one row's samples."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows), 9)) + chunk(b"IEND", b""))


def write_maps(root):
    step = SIZE / (SAMPLES - 1)
    rows = []
    for j in reversed(range(SAMPLES)):
        hs = [height(-HALF + i * step, -HALF + j * step) for i in range(SAMPLES)]
        rows.append(b"".join(struct.pack(">H", round(min(max((h - H_MIN) / H_RANGE, 0), 1) * 65535)) for h in hs))
    png(content_json.path(root, MAPS + "height.png"), SAMPLES, SAMPLES, rows, 0, 16)
    cell, d = SIZE / CELLS, 1.25
    rows = []
    for cj in reversed(range(CELLS)):
        row = b""
        for ci in range(CELLS):
            x, z = -HALF + (ci + 0.5) * cell, -HALF + (cj + 0.5) * cell
            h = height(x, z)
            steep = math.hypot(height(x + d, z) - height(x - d, z), height(x, z + d) - height(x, z - d)) / (2 * d)
            w = layer_weights(x, z, h, steep)
            total = sum(w) or 1
            row += bytes(round(v / total * 255) for v in w)
        rows.append(row)
    png(content_json.path(root, MAPS + "splat.png"), CELLS, CELLS, rows, 6, 8)


def pose(pos, rot, scale):
    return {"position": [round(v, 3) for v in pos], "rotation": [round(v, 2) for v in rot],
            "scale": [round(v, 3) for v in scale]}


def obj(name, pos=(0, 0, 0), comps=(), children=(), rot=(0, 0, 0), scale=(1, 1, 1), **extra):
    o = {"name": name, **extra}
    o.update((k, v) for k, v in pose(pos, rot, scale).items() if v != ([1, 1, 1] if k == "scale" else [0, 0, 0]))
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def instance(template, name, pos, rot, scale):
    o = {"template": template, "name": name}
    o.update(pose(pos, rot, scale))
    return o


def mesh(primitive, color, shader="Standard", model=None, far=None, far_at=0):
    """A mesh filter and renderer: the model (content/models/<model>.glb, made by tools/make_models.py in
    the primitive's space) in place of the primitive, with a lighter one drawn past `far_at` metres."""
    fields = {"primitive": primitive}
    if model:
        fields["meshAsset"] = {"asset": "models/%s.glb" % model}
    if far:
        fields["farMeshAsset"] = {"asset": "models/%s.glb" % far}
        fields["farDistance"] = far_at
    return [{"type": "MeshFilter", "fields": fields},
            {"type": "MeshRenderer", "fields": {"color": list(color), "shader": shader}}]


def in_drive_area(x, z):
    """Where trees and rocks must not stand: the yard with the run, the slope face and the river."""
    if FLAT[0] - 5 < x < FLAT[1] + 2 and z < SLOPE_Z + 4:
        return True
    if SLOPE_Z - 4 < z < SLOPE_Z + SLOPE_LEN + 10:
        return True
    return abs(x - RIVER_X) < RIVER_WIDTH / 2 + 2 and z < SLOPE_Z


# The scenery's templates by kind, each a body the scene places many times: the template name and its
# colour. A pine is a trunk and two stacked cones (the cones' base sits at y = -0.5 of their unit height).
PINES = [("Pine", (0.13, 0.3, 0.12)), ("PineLight", (0.17, 0.34, 0.13)), ("PineDark", (0.1, 0.25, 0.1))]
ROCKS = [("Rock", (0.45, 0.44, 0.42)), ("RockDark", (0.38, 0.37, 0.36))]
# Low shrubs and grass clumps in the yard: no colliders, they are what a truck drives over.
SHRUBS = [("Shrub", (0.16, 0.3, 0.1)), ("ShrubLight", (0.2, 0.34, 0.12)), ("ShrubDark", (0.14, 0.26, 0.09))]


FAR = 60  # metres past which the scenery draws its light models (at quality 3)


def lit(color, k):
    # The models shade themselves per vertex (darker inside and below), so their hue is set brighter.
    return tuple(min(1.0, c * k) for c in color)


def pine(name, leaves, k):
    crown = lit(leaves, 1.45)
    return obj(name, comps=[{"type": "BoxCollider", "fields": {"center": [0, 2, 0], "size": [0.6, 4, 0.6]}}],
               children=[obj("Trunk", (0, 1.5, 0), mesh("Cylinder", (0.95, 0.9, 0.85), model="pine_trunk",
                                                        far="pine_trunk_far", far_at=FAR), scale=(0.45, 1.5, 0.45)),
                         obj("Lower", (0, 4.5, 0), mesh("Cone", crown, model="pine_crown_lower_%d" % k,
                                                        far="pine_crown_far", far_at=FAR), scale=(4.2, 5.5, 4.2)),
                         obj("Upper", (0, 7.5, 0), mesh("Cone", crown, model="pine_crown_upper_%d" % k,
                                                        far="pine_crown_far", far_at=FAR), scale=(2.8, 4.0, 2.8))])


BIRCH_LEAVES = (0.3, 0.5, 0.16)
FIR = (0.1, 0.27, 0.14)


def crowned(name, trunk_model, trunk_scale, crowns, **extra):
    """A trunk in the cylinder's space and crowns as (model, primitive, position, scale, colour)."""
    kids = [obj("Trunk", (0, trunk_scale[1], 0), mesh("Cylinder", (0.95, 0.9, 0.85), model=trunk_model,
                                                     far="pine_trunk_far", far_at=FAR), scale=trunk_scale)]
    for k, (model, primitive, pos, scale, colour, far) in enumerate(crowns):
        kids.append(obj("Crown%d" % k, pos, mesh(primitive, colour, model=model, far=far, far_at=FAR), scale=scale))
    return obj(name, children=kids, **extra)


def tree_kind(kind):
    """A tree's standing and loose forms: (trunk model, trunk scale, crowns, collider height)."""
    if kind == "Pine":
        return ("pine_trunk", (0.45, 1.5, 0.45),
                [("pine_crown_lower_0", "Cone", (0, 4.5, 0), (4.2, 5.5, 4.2), lit(PINES[0][1], 1.45), "pine_crown_far"),
                 ("pine_crown_upper_0", "Cone", (0, 7.5, 0), (2.8, 4.0, 2.8), lit(PINES[0][1], 1.45), "pine_crown_far")], 9)
    if kind == "Fir":
        return ("pine_trunk", (0.4, 2.0, 0.4),
                [("fir_crown", "Cone", (0, 6.5, 0), (3.2, 10.0, 3.2), lit(FIR, 1.5), "pine_crown_far")], 11)
    return ("birch_trunk", (0.3, 2.5, 0.3),
            [("birch_crown", "Sphere", (0, 5.8, 0), (4.4, 3.6, 4.4), lit(BIRCH_LEAVES, 1.3), "bush_far"),
             ("birch_crown", "Sphere", (0.7, 7.4, -0.4), (3.2, 2.8, 3.2), lit(BIRCH_LEAVES, 1.4), "bush_far")], 8)


def winch_tree(kind):
    """A tree the winch can pull: child 0 its standing form (static), child 1 its loose form (a body,
    off until the winch switches it), both the same tree."""
    trunk, scale, crowns, h = tree_kind(kind)
    collider = {"type": "BoxCollider", "fields": {"center": [0, h / 2, 0], "size": [0.6, h, 0.6]}}
    body = {"type": "Rigidbody", "fields": {"mass": 200.0, "drag": 0.5, "angularDrag": 2.0}}
    return obj(kind + "Tree", tag="Tree", children=[
        crowned("Standing", trunk, scale, crowns, comps=[collider]),
        crowned("Loose", trunk, scale, crowns, comps=[collider, body], active=False)])


def loose_log(name, model):
    """A 4 m log, 0.5 m across, that floats and can be towed."""
    return obj(name, comps=[{"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 4.0]}},
                            {"type": "Rigidbody", "fields": {"mass": 150.0, "angularDrag": 0.5}}],
               children=[obj("Mesh", comps=mesh("Cube", (1, 1, 1), model=model), scale=(0.5, 0.5, 4.0))])


def rock_fragment(k):
    """A piece of a broken rock: a small body that tumbles away."""
    return obj("RockFragment%d" % k, comps=mesh("Sphere", lit(ROCKS[0][1], 1.6), model="rock_fragment_%d" % k) + [
        {"type": "SphereCollider", "fields": {"radius": 0.45}},
        {"type": "Rigidbody", "fields": {"mass": 40.0, "angularDrag": 0.5}}], scale=(0.6, 0.5, 0.6))


# The breakable pine: the vehicle's AgacKiran breaks anything whose name holds "tree15". Its trunk's box
# is the root's (it becomes the falling body); the crown's capsule is the third child's, which the fallen
# tree loses after 5 s, before it goes.
def breakable_pine():
    crown = lit(PINES[0][1], 1.45)
    return obj("tree15", comps=[{"type": "BoxCollider", "fields": {"center": [0, 2, 0], "size": [0.5, 4, 0.5]}}],
               children=[obj("Trunk", (0, 1.5, 0), mesh("Cylinder", (0.95, 0.9, 0.85), model="pine_trunk",
                                                        far="pine_trunk_far", far_at=FAR), scale=(0.35, 1.5, 0.35)),
                         obj("Lower", (0, 4.2, 0), mesh("Cone", crown, model="pine_crown_lower_0",
                                                        far="pine_crown_far", far_at=FAR), scale=(3.0, 4.5, 3.0)),
                         obj("Crown", (0, 6.5, 0), mesh("Cone", crown, model="pine_crown_upper_0",
                                                        far="pine_crown_far", far_at=FAR) + [
                             {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.0}}], scale=(2.0, 3.0, 2.0))])


# A floating log the river sends down: it floats and drifts in the water volumes, and goes after two
# minutes (by then it is far downstream).
def floating_log():
    return obj("FloatingLog", rot=(0, 90, 0), comps=[
        {"type": "Rigidbody", "fields": {"mass": 120, "angularDrag": 0.5}},
        {"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 4.0]}},
        {"type": "SwimmableObjects", "fields": {}},
        {"type": "destroyAfter", "fields": {"destroyTime": 120}}],
        children=[obj("Bark", comps=mesh("Cube", (1, 1, 1), model="log"), scale=(0.6, 0.6, 4.0))])


def stony_clump():
    """A mud clump with a stone in it, thrown by the sandbox vehicles' rear left tyre: the stone falls out
    after 5 to 14 s of the wheel turning and takes the clump with it (KucukTaslar); a wheel standing still
    sheds its clumps after 20 s, so mud throw resumes."""
    stone = obj("Stone", comps=mesh("Sphere", (0.42, 0.4, 0.38)) + [
        {"type": "destroyAfter", "fields": {"destroyTime": 2.0}}], scale=(0.6, 0.5, 0.6), active=False)
    return obj("StonyClump", comps=mesh("Sphere", (0.22, 0.15, 0.08)) + [
        {"type": "KucukTaslar"}, {"type": "destroyAfter", "fields": {"destroyTime": 20.0}}],
               children=[stone], scale=(0.14, 0.12, 0.14))


def templates():
    return ([winch_tree(k) for k in ("Pine", "Fir", "Birch")] + [breakable_pine(), floating_log(), stony_clump()] +
            [loose_log("Log", "log"), loose_log("LogBroken", "log_broken")] + [rock_fragment(k) for k in range(3)] +
            [pine(n, c, k) for k, (n, c) in enumerate(PINES)] +
            [obj(n, comps=mesh("Sphere", lit(c, 1.6), model="rock_%d" % k, far="rock_%d_far" % k, far_at=FAR) +
                 [{"type": "SphereCollider", "fields": {"radius": 0.5}}]) for k, (n, c) in enumerate(ROCKS)] +
            [obj(n, comps=mesh("Sphere", lit(c, 1.35), model="bush_%d" % k, far="bush_far", far_at=FAR * 0.6))
             for k, (n, c) in enumerate(SHRUBS)])


def tree(i, x, z, rng):
    s = rng.uniform(0.8, 1.5)
    y = height(x, z)
    kind = PINES[rng.randrange(len(PINES))][0]
    return instance(kind, "Tree%d" % i, (x, y - 0.2, z), (0, rng.uniform(0, 360), 0), (s, s, s))


def rock(i, x, z, rng):
    s = rng.uniform(0.6, 2.2)
    return instance(ROCKS[i % 2][0], "Rock%d" % i, (x, height(x, z) + s * 0.15, z),
                    (rng.uniform(-15, 15), rng.uniform(0, 360), rng.uniform(-15, 15)),
                    (s * rng.uniform(1.0, 1.6), s * rng.uniform(0.5, 0.8), s * rng.uniform(0.9, 1.4)))


def bush(i, x, z, rng):
    s = rng.uniform(0.5, 1.4)
    return instance(SHRUBS[i % 3][0], "Bush%d" % i, (x, height(x, z) + s * 0.12, z), (0, rng.uniform(0, 360), 0),
                    (s * 1.5, s * 1.0, s * 1.3))


def yard_bushes(rng, count):
    out = []
    while len(out) < count:
        x, z = rng.uniform(FLAT[0] + 2, FLAT[1]), rng.uniform(-HALF + 8, SLOPE_Z - 6)
        x0, x1, z0, z1 = MUD
        if abs(x - START[0]) < 8 or (x0 - 3 < x < x1 + 3 and z0 - 3 < z < z1 + 3) or abs(x - RIVER_X) < 10:
            continue
        if math.hypot(x - LAKE[0], z - LAKE[1]) < LAKE_RADIUS * 1.4:
            continue
        out.append(bush(len(out), x, z, rng))
    return out


def scatter(rng, count, make, margin=4):
    out = []
    tries = 0
    while len(out) < count and tries < count * 50:
        tries += 1
        x, z = rng.uniform(-HALF + margin, HALF - margin), rng.uniform(-HALF + margin, HALF - margin)
        if in_drive_area(x, z):
            continue
        out.append(make(len(out), x, z, rng))
    return out


def environment():
    rng = random.Random(7)
    trees = scatter(rng, 800, tree)
    # A few trees line the run and the river bank too, set back from the track.
    for k in range(24):
        z = -215 + k * 15 + rng.uniform(-3, 3)
        trees.append(tree(len(trees), FLAT[0] - 3 - rng.uniform(0, 4), z, rng))
        if k % 2 and not MUD[2] - 10 < z < MUD[3] + 10:
            trees.append(tree(len(trees), 42 + rng.uniform(0, 12), z, rng))
    rocks = scatter(rng, 140, rock, margin=6)
    # Boulders along the river banks and at the foot of the slope's sides.
    for k in range(24):
        z = rng.uniform(-HALF + 10, SLOPE_Z - 10)
        bank = RIVER_X + (RIVER_WIDTH / 2 + 1.5) * (1 if k % 2 else -1)
        rocks.append(rock(len(rocks), bank + rng.uniform(-1, 1), z, rng))
    return obj("Environment", active=False, id="env", children=[
        obj("Sun", rot=(48, -35, 0), comps=[{"type": "Light", "fields": {
            "color": [1.0, 0.94, 0.82], "intensity": 1.05}}]),
        obj("Lighting", comps=[{"type": "SceneLighting", "fields": {
            "fog": True, "fogMode": "Exponential", "fogDensity": 0.003, "fogColor": [0.7, 0.76, 0.8],
            "ambientLight": [0.42, 0.44, 0.48], "skyTopColor": [0.27, 0.47, 0.76],
            "skyHorizonColor": [0.74, 0.8, 0.84], "groundColor": [0.32, 0.3, 0.25]}}]),
        obj("Terrain", (-HALF, H_MIN, -HALF), id="terrain", tag="Terrain", comps=[
            {"type": "Terrain", "fields": {
                "heightmap": {"asset": MAPS + "height.png"}, "size": [SIZE, H_RANGE, SIZE],
                "layerTextures": [{"asset": "textures/terrain/%s.png" % t} for t, _ in LAYERS],
                "layerTileSizes": [m for _, m in LAYERS], "splatmap": {"asset": MAPS + "splat.png"},
                "materialType": "BuiltInLegacySpecular",
                # Grass tufts on the grass layer, pebbles on the rock.
                "detailPrimitives": ["Quad", "Sphere"], "detailColors": [[0.62, 0.78, 0.36], [0.62, 0.6, 0.55]],
                "detailMeshes": [{"asset": "models/grass_tuft.glb"}, {"asset": "models/rock_fragment_0.glb"}],
                "detailScales": [[0.5, 0.6, 0.5], [0.35, 0.25, 0.35]], "detailLayers": [1, 2],
                "detailsPerSquareMetre": [0.08, 0.01], "detailObjectDensity": 1.0, "detailObjectDistance": 70}},
            {"type": "TerrainCollider", "fields": {}},
            {"type": "TerrainQuality", "fields": {"myTerr": {"ref": "terrain"}}}]),
        # Water fills the river bed; the plane is 10 m square at unit scale.
        obj("River", (RIVER_X, WATER_LEVEL, (SLOPE_Z - 20 - HALF) / 2), tag="Water",
            scale=((RIVER_WIDTH + 2) / 10, 1, (SLOPE_Z - 20 + HALF) / 10), comps=[
                {"type": "Water", "fields": {"waterMode": "Reflective", "color": [0.16, 0.3, 0.34, 0.72],
                                             "reflectionStrength": 0.5}},
                {"type": "WaterQuality", "fields": {}}]),
        obj("Trees", children=trees),
        # Invisible walls at the field's edge keep a runaway vehicle on the ground.
        obj("Bounds", children=[obj("Wall%d" % k, p, comps=[{"type": "BoxCollider", "fields": {"size": list(sz)}}])
                                for k, (p, sz) in enumerate([((0, 15, HALF + 1), (SIZE + 4, 60, 2)),
                                                             ((0, 15, -HALF - 1), (SIZE + 4, 60, 2)),
                                                             ((HALF + 1, 15, 0), (2, 60, SIZE + 4)),
                                                             ((-HALF - 1, 15, 0), (2, 60, SIZE + 4))])]),
        obj("Rocks", children=rocks),
        obj("Bushes", children=yard_bushes(rng, 320)),
        obj("WaterWorks", children=water_features()),
        obj("Breakables", children=breakables()),
        obj("CameraZones", children=camera_zones()),
        obj("Ambient", children=ambient()),
    ])


def trigger_box(name, pos, size, comps, tag="Untagged", rot=(0, 0, 0), children=()):
    # Zones stay out of ray casts: the view ray, the winch's search and the weapon's aim pass through.
    return obj(name, pos, rot=rot, tag=tag, layer="Ignore Raycast", children=children, comps=[
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [round(v, 3) for v in size]}}, *comps])


def water_features():
    """The river's water volume, surface effects, current and log spawner; the lake's volume; and the
    drag of deep water in both."""
    length = SLOPE_Z - 20 + HALF
    mid_z = (SLOPE_Z - 20 - HALF) / 2
    # The volumes reach from below the bed up to the surface, so what is in them is in the water.
    bed = WATER_LEVEL - RIVER_DEPTH * 1.4 - 0.4
    deep = WATER_LEVEL - bed
    lake_bed = -LAKE_DEPTH - 0.8
    return [
        # The whole river is water: floating, the engine's cooling, clean tyres and the underwater view.
        trigger_box("RiverWater", (RIVER_X, bed + deep / 2, mid_z), (RIVER_WIDTH + 2, deep, length),
                    [{"type": "WaterTrigger", "fields": {}}], tag="Water"),
        # Its surface zone keeps the bow wave and the splash in front of a vehicle in it.
        trigger_box("RiverSurface", (RIVER_X, WATER_LEVEL, mid_z), (RIVER_WIDTH + 2, 3, length), [
            {"type": "WaterInParticle", "fields": {"MyFoam": {"ref": "riverFoam"}, "MySplash": {"ref": "riverSplash"}}}]),
        {"template": "Foam", "id": "riverFoam"},
        {"template": "Splash", "id": "riverSplash"},
        # The current runs downstream, south (-Z), from the slope's foot; logs start at its head.
        trigger_box("RiverCurrent", (RIVER_X, WATER_LEVEL, mid_z), (RIVER_WIDTH + 2, 3, length), [
            {"type": "RiverScript", "fields": {"force": 15000.0, "BP": {"ref": "logSpawn"},
                                               "Trunk": {"template": "FloatingLog"},
                                               "nehirci": {"ref": "riverMarker"}}}], rot=(0, 180, 0)),
        # A log starts in the surface, so it floats from its first step.
        obj("LogSpawn", (RIVER_X, WATER_LEVEL + 0.2, SLOPE_Z - 35), id="logSpawn"),
        obj("RiverMarker", (RIVER_X, WATER_LEVEL, mid_z), id="riverMarker"),
        trigger_box("RiverDrag", (RIVER_X, bed + deep / 2, mid_z), (RIVER_WIDTH - 2, deep, length),
                    [{"type": "DragChanger", "fields": {"MyDrag": 0.8}}]),
        # The lake: a plane of water over its bed, a volume down to it, and more drag than the river.
        obj("Lake", (LAKE[0], WATER_LEVEL, LAKE[1]), tag="Water",
            scale=(LAKE_RADIUS * 2.6 / 10, 1, LAKE_RADIUS * 2.6 / 10), comps=[
                {"type": "Water", "fields": {"waterMode": "Reflective", "color": [0.14, 0.27, 0.32, 0.8],
                                             "reflectionStrength": 0.5}},
                {"type": "WaterQuality", "fields": {}}]),
        trigger_box("LakeWater", (LAKE[0], (lake_bed + WATER_LEVEL) / 2, LAKE[1]),
                    (LAKE_RADIUS * 2.4, WATER_LEVEL - lake_bed, LAKE_RADIUS * 2.4),
                    [{"type": "WaterTrigger", "fields": {}}], tag="Water"),
        trigger_box("LakeDrag", (LAKE[0], (lake_bed + WATER_LEVEL) / 2, LAKE[1]),
                    (LAKE_RADIUS * 1.6, WATER_LEVEL - lake_bed, LAKE_RADIUS * 1.6),
                    [{"type": "DragChanger", "fields": {"MyDrag": 1.5}}]),
    ]


def breakables():
    """Breakable pines and a grove whose leaves shake, beside the run's west side, and a rock to blow up."""
    out = []
    for k in range(6):
        x, z = START[0] - 9 - (k % 2) * 2.5, -160 + k * 9
        out.append(instance("tree15", "tree15 (%d)" % k, (x, height(x, z) - 0.1, z), (0, k * 47 % 360, 0), (1, 1, 1)))
    gx, gz = START[0] - 10, -95
    leaves = [obj("Leaves%d" % k, (math.sin(k * 2.1) * 1.6, 3.5 + k * 0.6, math.cos(k * 2.1) * 1.6),
                  mesh("Sphere", PINES[1][1]) + [{"type": "Yapraklar", "fields": {}}], scale=(2.4, 1.8, 2.4))
              for k in range(5)]
    out.append(obj("Grove", (gx, height(gx, gz), gz), children=leaves, comps=[
        {"type": "BoxCollider", "fields": {"center": [0, 2, 0], "size": [3, 4, 3]}},
        {"type": "Agaclar", "fields": {}}]))
    rx, rz = START[0] - 12, -40
    ry = height(rx, rz)
    parts = [obj("Fragment%d" % k, (rx + dx, ry + dy, rz + dz), id="fragment%d" % k, comps=mesh("Cube", ROCKS[0][1]) + [
        {"type": "BoxCollider", "fields": {}},
        {"type": "Rigidbody", "fields": {"mass": 60, "isKinematic": True}}], scale=(0.7, 0.6, 0.7))
        for k, (dx, dy, dz) in enumerate([(-0.5, 0.5, -0.4), (0.5, 0.5, -0.4), (-0.5, 0.5, 0.5), (0.5, 0.5, 0.5),
                                          (0, 1.2, 0)])]
    out.append(obj("BlastRock", (rx, ry + 0.9, rz), id="blastRock", scale=(2.4, 1.8, 2.2), comps=mesh("Sphere", ROCKS[1][1]) + [
        {"type": "SphereCollider", "fields": {"radius": 0.5}},
        {"type": "AudioSource", "fields": {"clip": {"asset": "sounds/explosion.ogg"}, "playOnAwake": False,
                                           "spatialBlend": 1.0, "maxDistance": 120}},
        {"type": "ExplodableRocks", "fields": {
            "Parts": [{"ref": "fragment%d" % k} for k in range(len(parts))], "ExplosionForce": 4.0e5,
            "ExploParticle": {"template": "Explosion"}, "Distanc": 40.0,
            # Career state 5's jeep aims at it with its cannon's barrel (the vehicle is off in every other
            # state and in free driving, parked at the start, out of the rock's range).
            "Aimer": {"ref": sandbox_missions.CANNON_BARREL}}}]))
    out.append(obj("BlastFragments", children=parts))
    return out


def ambient():
    """The river's murmur where it runs past the yard and the lake, and birds in the woods at the start."""
    def loop(name, pos, clip, reach):
        return obj(name, pos, comps=[{"type": "AudioSource", "fields": {
            "clip": {"asset": "sounds/%s.ogg" % clip}, "loop": True, "volume": 0.6, "spatialBlend": 1.0,
            "minDistance": 4, "maxDistance": reach, "rolloffMode": "Linear"}}])
    birds = [obj("Birds%d" % k, pos, comps=[
        {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 1.0, "minDistance": 6,
                                           "maxDistance": 80, "volume": 0.7}},
        {"type": "RandomSounder", "fields": {"myClips": [{"asset": "sounds/birds.ogg"}]}}])
        for k, pos in enumerate([(FLAT[0] - 6, 6, START[1] + 20), (START[0] + 25, 6, START[1] + 60)])]
    return [loop("RiverMurmur", (RIVER_X, 0, -60), "water", 45), loop("LakeMurmur", (LAKE[0], 0, LAKE[1]), "water", 35),
            *birds]


def camera_zones():
    """An action zone on the river's bank looks at the crossing from the side; the plateau's fog zone
    pulls the fog in and the far plane with it."""
    return [
        trigger_box("RiverView", (RIVER_X, 1, -20), (RIVER_WIDTH + 10, 6, 30), [
            {"type": "ActionCamChanger", "fields": {"Poses": [6, 2.5, 0], "Rots": [10, -90, 0]}}]),
        trigger_box("PlateauFog", (0, RISE + 3, SLOPE_Z + SLOPE_LEN + 25), (SIZE - 20, 14, 30), [
            {"type": "FogCamChanger", "fields": {"Cam": 350.0, "Fog": 0.009}}]),
    ]


def vehicle(name, k):
    """Vehicle k of the container: a free vehicle (k < 4) or career state k's, with what it carries."""
    o = {"template": name, "name": name, "active": False,
         "position": [START[0], 0.6, START[1]], "rotation": [0, 0, 0],
         "overrides": {"Wheels/RLModel/TekerScripti.MyCamur": {"template": "StonyClump"}},
         "children": [sandbox_missions.winch(name), *sandbox_missions.vehicle_kit(k)]}
    if k >= len(VEHICLES):
        o["id"] = "vehicle%d" % k
    return o


def guide_arrows():
    """Arrows from the run up the slope to the plateau, sent while their marker at the slope's foot is
    in view; the path floats 1.2 m over the ground."""
    x = START[0]
    zs = [SLOPE_Z - 70, SLOPE_Z - 25, SLOPE_Z + SLOPE_LEN * 0.5, SLOPE_Z + SLOPE_LEN + 25]
    points = [obj("Point%d" % k, (x, round(height(x, z) + 1.2, 3), z), id="arrowPoint%d" % k)
              for k, z in enumerate(zs)]
    marker = obj("Marker", (x, round(height(x, SLOPE_Z) + 2.0, 3), SLOPE_Z), comps=[{"type": "ArrowChild"}])
    return obj("GuideArrows", comps=[{"type": "GuideArrows", "fields": {
        "Path": [{"ref": p["id"]} for p in points], "Arrow": {"template": "GuideArrow"},
        "Interval": 2.0, "Speed": 0.1, "ScaleFactor": 3.0}}], children=[marker, *points])


def scene():
    states = [obj("State%d" % i, active=False) for i in range(STATES)]
    # --- missions (tools/sandbox_missions.py): career state 0 is the timed run past a turret ---
    states[0]["children"] = sandbox_missions.state0(height)
    for k, objects in sandbox_missions.states(height, {k: "vehicle%d" % k for k in range(STATES)}).items():
        states[k]["children"] = objects
    # --- end of missions ---
    return {"objects": [
        {"template": "GameCanvas", "overrides": {
            "SelectStateAndCar.States": {"ref": "states"}, "SelectStateAndCar.vehicles": {"ref": "vehicles"},
            "SelectStateAndCar.MaxState": STATES - 1}},
        obj("States", id="states", children=states),
        {"name": "Vehicles", "id": "vehicles",
         "children": [vehicle(v, k) for k, v in enumerate(
             VEHICLES + [sandbox_missions.STATE_VEHICLES[k] for k in range(len(VEHICLES), STATES)])]},
        environment(),
        *sandbox_missions.hook_trees(height),
        guide_arrows(),
        obj("City", comps=[{"type": "CityActivator", "fields": {"Environment": {"ref": "env"}}}]),
        # The view switch chases the active vehicle's camera pivot with the follow behaviour.
        level_camera.main_camera((START[0], 4.5, START[1] - 11)),
    ]}


if __name__ == "__main__":
    out = content_json.out_dir(__doc__)
    write_maps(out)
    for t in templates() + sandbox_missions.templates():
        content_json.write(out, "templates/%s.template.json" % t["name"], t)
    content_json.write(out, "scenes/%s.scene.json" % SCENE, scene())
