"""The sandbox's missions, kept apart from the terrain and scenery of make_sandbox.py, which calls this:
under career state 0 of the sandbox, a timed run along the straight to a finish gate (the challenge with
its counter, best time and ghost) past a turret that wakes when the truck drives into its zone and shoots
at it. Free driving runs no state, so the measured drives never meet them.

Every vehicle of the sandbox carries a winch at its front bumper, and two towable pines stand left of
the start, off the straight, for it to hook and pull.

Also the templates they use: the turret's bullet with its hole and impact effects, and the translucent
truck the ghost of the best run is shown with; and the combat templates a level places: the roof cannon,
the missile rack and its missile, the seated soldier for a vehicle's driver seat and a scripted blast.
Their models come from tools/make_combat_models.py, their sounds from tools/make_sounds.py."""

RUN_X = -40.0       # the straight's line (make_sandbox.START's x)
FINISH_Z = -60.0    # the finish gate, 165 m up the straight from the start
TURRET = (-54.0, -150.0)  # beside the straight, 75 m from the start
TURRET_ZONE = (-40.0, -150.0, 36.0, 70.0)  # x, z, width, length of its wake-up zone


# Where each vehicle's winch sits: the height and the forward distance of its front bumper.
WINCH_AT = {"Truck": (1.15, 3.35), "SixWheelTruck": (1.15, 3.35), "Jeep": (0.95, 2.2), "ATV": (0.75, 1.2)}
HOOK_TREES = [(-54.0, -207.0, 20), (-60.0, -196.0, 75)]  # x, z, yaw: within the winch's reach of the start


def winch(vehicle):
    """The winch on "TruckHookMsg": a cable of twelve points that sags when slack, and its two hooks
    (child 0 on the vehicle, child 1 on the tree)."""
    y, z = WINCH_AT[vehicle]
    hook = lambda name: part(name, (0, 0, 0), (0.18, 0.18, 0.3), (0.25, 0.25, 0.27, 1))  # noqa: E731
    return {"name": "TruckHookMsg", "position": [0, y, z], "components": [
        {"type": "LineRenderer", "fields": {"positions": [[0, 0, 0]] * 12, "startWidth": 0.05, "endWidth": 0.05,
                                            "startColor": [0.15, 0.15, 0.16, 1], "endColor": [0.15, 0.15, 0.16, 1]}},
        {"type": "Makara", "fields": {}}], "children": [hook("CarHook"), hook("TreeHook")]}


def hook_trees(height):
    return [{"template": "HookTree", "name": "HookTree (%d)" % k, "position": [x, round(height(x, z) - 0.1, 3), z],
             "rotation": [0, yaw, 0]} for k, (x, z, yaw) in enumerate(HOOK_TREES)]


def hook_tree():
    """A pine the winch can hook (tagged "Tree"): child 0 stands, child 1 is the same pine loose on a
    body of its own, which the winch's search switches to and pulls."""
    trunk, leaves = (0.36, 0.25, 0.16, 1), (0.16, 0.36, 0.18, 1)
    shape = lambda: [part("Trunk", (0, 2.5, 0), (0.4, 2.5, 0.4), trunk, "Cylinder"),  # noqa: E731
                     part("Crown", (0, 6.0, 0), (2.6, 4.0, 2.6), leaves, "Cone")]
    box = {"type": "BoxCollider", "fields": {"center": [0, 3, 0], "size": [0.6, 6, 0.6]}}
    return {"name": "HookTree", "tag": "Tree", "children": [
        {"name": "Standing", "components": [box], "children": shape()},
        {"name": "Loose", "active": False, "components": [
            box, {"type": "Rigidbody", "fields": {"mass": 1500, "drag": 0.5, "angularDrag": 1}}],
         "children": shape()}]}


def cargo_crates():
    """A cargo load for a truck's bed: three crates under one group, each on a body of its own with the
    fall check (Yukler); a level puts the group under its vehicle."""
    wood = (0.55, 0.4, 0.22, 1)
    return {"name": "CargoCrates", "children": [
        {"name": "Crate%d" % i, "position": [x, 0.4, z], "scale": [0.8, 0.8, 0.8], "components": [
            *mesh("Cube", wood), {"type": "BoxCollider", "fields": {}},
            {"type": "Rigidbody", "fields": {"mass": 60}}, {"type": "Yukler", "fields": {}}]}
        for i, (x, z) in enumerate([(-0.45, 0), (0.45, 0), (0, 0.9)])]}


def mesh(primitive, color, shader="Standard"):
    return [{"type": "MeshFilter", "fields": {"primitive": primitive}},
            {"type": "MeshRenderer", "fields": {"color": list(color), "shader": shader}}]


def part(name, pos, scale, color, primitive="Cube", shader="Standard", rot=(0, 0, 0)):
    o = {"name": name, "position": list(pos), "scale": list(scale), "components": mesh(primitive, color, shader)}
    if rot != (0, 0, 0):
        o["rotation"] = list(rot)
    return o


def model(name, asset, pos=(0, 0, 0), rot=(0, 0, 0), shader="Standard", id=None, scale=None):
    """A part drawn with a model of tools/make_combat_models.py, made in the part's own space (at scale 1,
    or in the pose and scale the part had as a primitive); its colours are in the model, so the
    renderer's stays white."""
    o = {"name": name, "position": list(pos), "components": [
        {"type": "MeshFilter", "fields": {"meshAsset": {"asset": "models/%s.glb" % asset}}},
        {"type": "MeshRenderer", "fields": {"color": [1, 1, 1, 1], "shader": shader}}]}
    if scale:
        o["scale"] = list(scale)
    if rot != (0, 0, 0):
        o["rotation"] = list(rot)
    if id:
        o["id"] = id
    return o


def sound(name):
    return {"asset": "sounds/%s.ogg" % name}


def one_shots(min_distance=5):
    """The sound source a component plays its one-shot clips on."""
    return {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 1, "minDistance": min_distance}}


# The seated driver's parts: (name, parent, model, local position, local rotation, mass, collider). Each
# limb is modelled hanging from its joint; the rotations seat it: thighs forward, shins down, the arms
# reaching forward to the wheel. Masses are a person's share, light beside any vehicle.
SOLDIER = [
    ("Hips", None, "hips", (0, 0.1, 0), (0, 0, 0), 8, ("box", (0, 0.01, 0), (0.32, 0.18, 0.22))),
    ("Spine", "Hips", "spine", (0, 0.1, 0), (0, 0, 0), 8, ("box", (0, 0.24, 0), (0.34, 0.46, 0.22))),
    ("Head", "Spine", "head", (0, 0.54, 0), (0, 0, 0), 3, ("sphere", (0, 0.13, 0), 0.13)),
    ("LeftArm", "Spine", "upper_arm", (-0.24, 0.44, 0), (-45, 0, 0), 2, ("box", (0, -0.14, 0), (0.11, 0.28, 0.11))),
    ("LeftForeArm", "LeftArm", "forearm", (0, -0.28, 0), (-45, 0, 0), 1.5, ("box", (0, -0.17, 0), (0.09, 0.32, 0.09))),
    ("RightArm", "Spine", "upper_arm", (0.24, 0.44, 0), (-45, 0, 0), 2, ("box", (0, -0.14, 0), (0.11, 0.28, 0.11))),
    ("RightForeArm", "RightArm", "forearm", (0, -0.28, 0), (-45, 0, 0), 1.5, ("box", (0, -0.17, 0), (0.09, 0.32, 0.09))),
    ("LeftUpLeg", "Hips", "thigh", (-0.1, -0.02, 0.02), (-90, 0, 0), 5, ("box", (0, -0.21, 0), (0.15, 0.42, 0.15))),
    ("LeftLeg", "LeftUpLeg", "shin", (0, -0.42, 0), (90, 0, 0), 3, ("box", (0, -0.24, 0.03), (0.12, 0.48, 0.14))),
    ("RightUpLeg", "Hips", "thigh", (0.1, -0.02, 0.02), (-90, 0, 0), 5, ("box", (0, -0.21, 0), (0.15, 0.42, 0.15))),
    ("RightLeg", "RightUpLeg", "shin", (0, -0.42, 0), (90, 0, 0), 3, ("box", (0, -0.24, 0.03), (0.12, 0.48, 0.14))),
]


def soldier():
    """A seated driver for a vehicle's seat (origin on the seat under the hips, facing forward): every
    part a "mixamorig:" object with a small collider and a body of its own, held in the seated pose by
    a locked hinge to its parent part; the hips' hinge joins the vehicle's body (DriverBody finds it and
    keeps the parts off the vehicle's layers), and the hips carry JointCleaner, which frees the hinges
    when a bullet hits the driver. A level puts it in its vehicle."""
    parts = {}
    for name, parent, mesh, pos, rot, mass, shape in SOLDIER:
        kind, centre, size = shape
        collider = ({"type": "BoxCollider", "fields": {"center": list(centre), "size": list(size)}} if kind == "box"
                    else {"type": "SphereCollider", "fields": {"center": list(centre), "radius": size}})
        hinge = {"useLimits": True}
        if parent:
            hinge["connectedBody"] = {"ref": "soldier" + parent}
        o = model("mixamorig:" + name, "combat_soldier_" + mesh, pos, rot, id="soldier" + name)
        o["components"] += [collider, {"type": "Rigidbody", "fields": {"mass": mass, "angularDrag": 0.5}},
                            {"type": "HingeJoint", "fields": hinge}]
        if name == "Hips":
            o["components"].append({"type": "JointCleaner"})
        parts[name] = o
        if parent:
            parts[parent].setdefault("children", []).append(o)
    return {"name": "Soldier", "components": [{"type": "DriverBody"}], "children": [parts["Hips"]]}


def blast_zone():
    """A scripted blast for a level to place: its zone, the warning and the blast on its sound source,
    and the fire ball as its first child, woken by the blast; the level fills in the bodies it throws."""
    return {"name": "BlastZone", "components": [
        trigger((8, 6, 8)), one_shots(10),
        {"type": "ExplosionBig", "fields": {"force": 400000, "radius": 12, "myObjects": [],
                                            "Sounds": [sound("blast_warning"), sound("blast")]}}],
        "children": [{"template": "Explosion", "name": "Blast", "active": False, "position": [0, 0.5, 0]}]}


def trigger(size):
    return {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size)}}


def effect(name, primitive, scale, color, seconds):
    """A short flash left where a bullet hit; its remover takes it."""
    return {"name": name, "scale": list(scale), "components": [
        *mesh(primitive, color, "Unlit" if color[3] >= 1 else "Transparent/Diffuse"),
        {"type": "Destroyer", "fields": {"myTime": seconds}}]}


def templates():
    ghost_glass = (0.55, 0.8, 1.0, 0.3)
    return [
        hook_tree(),
        cargo_crates(),
        # 60 m/s from the muzzle: Force × frame time is one physics step's force on a 50 g body. Its tracer
        # streaks behind it.
        {"name": "TurretBullet", "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.06}},
            {"type": "Rigidbody", "fields": {"mass": 0.05, "useGravity": False}},
            {"type": "Bullet", "fields": {"Holes": [{"template": "BulletHole"}, {"template": "BulletSpark"},
                                                    {"template": "BulletDust"}], "Force": 9000}}],
         "children": [model("Tracer", "combat_tracer", shader="Unlit")]},
        effect("BulletHole", "Cube", (0.12, 0.12, 0.02), (0.05, 0.05, 0.05, 1), 8),
        effect("BulletSpark", "Sphere", (0.3, 0.3, 0.3), (1.0, 0.7, 0.2, 1), 0.15),
        effect("BulletDust", "Sphere", (0.6, 0.6, 0.6), (0.55, 0.5, 0.42, 0.5), 0.4),
        # The roof launcher's missile, its flame at the tail; it flies by itself (no rigid body) and goes
        # after 5 s.
        {"name": "Missile", "components": [{"type": "Missile"}], "children": [
            model("Body", "combat_missile"), model("Flame", "combat_missile_flame", (0, 0, -0.8), shader="Unlit")]},
        # A piece a blast throws, made with the blast: kinematic until released, gone 6 s after it appears.
        {"name": "Debris", "scale": [0.6, 0.4, 0.5], "components": [
            *mesh("Cube", (0.35, 0.33, 0.3, 1)),
            {"type": "BoxCollider", "fields": {}},
            {"type": "Rigidbody", "fields": {"mass": 20, "isKinematic": True}},
            {"type": "Destroyer", "fields": {"myTime": 6}}]},
        # The vehicle's weapons, for a vehicle to carry on its roof (tagged "Weapon" for the fire button).
        # The cannon's barrel rests at its parent's origin, where the recoil snaps it back from; it is a
        # model of its own, so the recoil moves it alone.
        {"name": "RoofCannon", "tag": "Weapon", "components": [
            {"type": "BigCannon", "fields": {"myParts": {"ref": "muzzle"}, "Namlu": {"ref": "barrel"},
                                             "FireSound": sound("cannon_blast")}},
            one_shots(8)], "children": [
            model("Mount", "combat_cannon_mount"),
            {"name": "Barrel", "id": "barrel", "children": [model("Tube", "combat_cannon_barrel")]},
            {"name": "Muzzle", "id": "muzzle", "position": [0, 0.35, 1.75], "components": [
                {"type": "ParticleSystem", "fields": {
                    "playOnAwake": False, "loop": False, "duration": 0.25, "emissionRate": 80, "startSpeed": 7,
                    "startSize": 0.5, "startColor": [0.55, 0.53, 0.5, 0.8], "startLifetime": 1.2, "coneAngle": 18,
                    "maxParticles": 60}}]}]},
        {"name": "car_roof_mod6B_Launcher", "tag": "Weapon", "components": [
            {"type": "MissileLauncher", "fields": {"Count": 4, "Missile": {"template": "Missile"},
                                                   "Dots": [{"ref": "dot%d" % i} for i in range(4)],
                                                   "LaunchSound": sound("missile_launch")}},
            one_shots(8)],
         "children": [model("Rack", "combat_missile_rack"),
                      *[{"name": "Dot%d" % i, "id": "dot%d" % i, "position": [x, 0.5, 0.8]}
                        for i, x in enumerate([-0.45, -0.15, 0.15, 0.45])]]},
        soldier(),
        blast_zone(),
        # The best run's truck: the truck's outline in glass, no colliders, so nothing meets it.
        {"name": "ChallengeGhost", "children": [
            part("Body", (0, 1.2, 0), (2.2, 1.0, 5.6), ghost_glass, shader="Transparent/Diffuse"),
            part("Cab", (0, 2.1, 1.5), (2.1, 1.0, 1.8), ghost_glass, shader="Transparent/Diffuse"),
            *[part("Wheel%d" % i, (x, 0.55, z), (1.1, 0.35, 1.1), ghost_glass, "Cylinder", "Transparent/Diffuse",
                   rot=(0, 0, 90)) for i, (x, z) in enumerate([(-1.1, 1.8), (1.1, 1.8), (-1.1, -1.8), (1.1, -1.8)])]]},
    ]


def finish_gate(height):
    y = height(RUN_X, FINISH_Z)
    post = lambda name, x: part(name, (x, 3, 0), (0.5, 6, 0.5), (0.9, 0.9, 0.88, 1))  # noqa: E731
    return {"name": "ChallengeFinish", "position": [RUN_X, round(y, 3), FINISH_Z], "components": [
        trigger((24, 8, 3)),
        {"type": "ChallangeFinisher", "fields": {"AchivCode": "CgkIsandbox_run",
                                                 "ghostTemplate": {"template": "ChallengeGhost"}}}],
        "children": [post("PostL", -12), post("PostR", 12),
                     part("Banner", (0, 6.2, 0), (24.5, 1.2, 0.3), (0.95, 0.55, 0.1, 1)),
                     part("Line", (0, 0.03, 0), (24, 0.05, 0.6), (1, 1, 1, 1), shader="Unlit")]}


def turret(height):
    x, z = TURRET
    y = height(x, z)
    zx, zz, zw, zl = TURRET_ZONE
    gun = {"name": "TurretHead", "id": "turretHead", "position": [0, 3.2, 0], "components": [
        {"type": "Turret", "fields": {"Bullet": {"template": "TurretBullet"}, "myClip": sound("turret_shot")}},
        {"type": "AudioSource", "fields": {"spatialBlend": 1, "minDistance": 6}}], "children": [
        # The parts keep the poses they had as primitives: the models are made in those spaces.
        model("Housing", "combat_turret_housing", scale=(1.4, 0.9, 1.4)),
        model("Barrel", "combat_turret_barrels", (0, 0, 1.3), (90, 0, 0), scale=(0.18, 1.1, 0.18))]}
    base = {"name": "Turret", "position": [x, round(y, 3), z], "components": [
        {"type": "BoxCollider", "fields": {"size": [1.6, 2.8, 1.6], "center": [0, 1.4, 0]}}], "children": [
        model("Base", "combat_turret_base", (0, 1.4, 0), scale=(1.6, 2.8, 1.6)), gun]}
    area = {"name": "TurretArea", "position": [zx, round(height(zx, zz), 3) + 3, zz], "components": [
        trigger((zw, 8, zl)), {"type": "TurretArea", "fields": {"myTurret": {"ref": "turretHead"}}}]}
    return [base, area]


def state0(height):
    """What career state 0 of the sandbox adds: the timed run and the turret on its way."""
    return [finish_gate(height), *turret(height)]
