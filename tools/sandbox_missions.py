"""The sandbox's missions, kept apart from the terrain and scenery of make_sandbox.py, which calls this:
under career state 0 of the sandbox, a timed run along the straight to a finish gate (the challenge with
its counter, best time and ghost) past a turret that wakes when the truck drives into its zone and shoots
at it. Career states 4..8 are short missions up the straight, each on a vehicle of its own: the cargo
run, the military run with the jeep's cannon and driver, the missile salvo, the trailer drop and the
earthquake (states(), with what each vehicle carries from vehicle_kit()). Free driving runs no state, so
the measured drives never meet them.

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
WINCH_AT = {"Truck": (1.15, 3.35), "CargoTruck": (1.15, 3.35), "SixWheelTruck": (1.15, 3.35), "Jeep": (0.95, 2.2),
            "ATV": (0.75, 1.2)}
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
    return {"name": "Soldier", "components": [{"type": "DriverBody"}], "children": [parts["Hips"], driver_seat()]}


# What the freed body slumps on, in the soldier's space (origin on the cushion under his hips), sized for
# the jeep's driver seat: the cushion and its back, the tub's floor, sides, tail and dash, inside the
# jeep body's collider below its top, so a bullet from outside meets the body first.
DRIVER_SEAT_BOXES = [
    ("Cushion", (0, -0.06, 0), (0.5, 0.1, 0.5)),
    ("Back", (0, 0.27, -0.3), (0.5, 0.55, 0.06)),
    ("Floor", (0.4, -0.5, -0.5), (1.7, 0.1, 2.5)),
    ("SideLeft", (-0.45, -0.1, -0.5), (0.06, 0.7, 2.5)),
    ("SideRight", (1.25, -0.1, -0.5), (0.06, 0.7, 2.5)),
    ("Tail", (0.4, -0.1, -1.72), (1.7, 0.7, 0.06)),
    ("Dash", (0.4, -0.1, 0.75), (1.7, 0.7, 0.06)),
]


def driver_seat():
    """A kinematic body of its own, carried by the vehicle: DriverBody puts it on the layer that meets
    only the driver's parts, so it neither touches nor weighs on the vehicle."""
    return {"name": "Seat", "components": [{"type": "Rigidbody", "fields": {"isKinematic": True, "mass": 1}}],
            "children": [{"name": name, "position": list(pos), "components": [
                {"type": "BoxCollider", "fields": {"size": list(size)}}]} for name, pos, size in DRIVER_SEAT_BOXES]}


def roof_cannon(ids=""):
    """The roof cannon; `ids` prefixes its own ids, so a level that writes it out in place can refer to
    its barrel (an object inside a template instance takes no id of the level's)."""
    return {"name": "RoofCannon", "tag": "Weapon", "components": [
        {"type": "BigCannon", "fields": {"myParts": {"ref": ids + "muzzle"}, "Namlu": {"ref": ids + "barrel"},
                                         "FireSound": sound("cannon_blast")}},
        one_shots(8)], "children": [
        model("Mount", "combat_cannon_mount"),
        {"name": "Barrel", "id": ids + "barrel", "children": [model("Tube", "combat_cannon_barrel")]},
        {"name": "Muzzle", "id": ids + "muzzle", "position": [0, 0.35, 1.75], "components": [
            {"type": "ParticleSystem", "fields": {
                "playOnAwake": False, "loop": False, "duration": 0.25, "emissionRate": 80, "startSpeed": 7,
                "startSize": 0.5, "startColor": [0.55, 0.53, 0.5, 0.8], "startLifetime": 1.2, "coneAngle": 18,
                "maxParticles": 60}}]}]}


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
        roof_cannon(),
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


# Career states 4..8: short missions up the straight from the start, each on its own vehicle (child k of
# "Vehicles" for state k). Positions are z along the straight (x = RUN_X); the start is at z -225.
STATE_VEHICLES = {4: "CargoTruck", 5: "Jeep", 6: "Truck", 7: "Truck", 8: "Truck"}
BUMPS_Z = (-185.0, -170.0)   # the cargo run's rough stretch: low ridges across the straight
CARGO_FINISH_Z = -110.0
DRIVER_SEAT = (-0.4, 1.35, -0.05)  # the jeep's driver on its seat's cushion; the cabin eye is ahead of his face
JEEP_CANNON = (0, 1.42, 1.0)  # on the bonnet, its barrel level just clear of the body's collider
MILITARY_TURRET = (-27.0, -160.0)  # right of the straight, so the jeep's body is between it and the driver
MILITARY_TURRET_ZONE = (-40.0, -170.0, 30.0, 30.0)
BLAST_AT = (-56.0, -120.0)   # the blast goes off 16 m left of the straight when the vehicle passes
MILITARY_FINISH_Z = 0.0      # past the rock the cannon blows up (make_sandbox's BlastRock, z -40)
MISSILE_ZONE_Z = -170.0
MISSILE_FINISH_Z = -90.0
DROP_Z = -170.0              # the trailer drop; the truck is put down 25 m on, beside the dropped trailer
DROP_MARK_Z = -145.0
TOW_FINISH_Z = -80.0
QUAKE_Z = -165.0
QUAKE_ROCK = (-22.0, -150.0)  # the rock the quake breaks loose, right of the straight
TOW_OFFSET = -6.55  # a hitched trailer's origin behind its truck's (tools/make_trailer.py)


def ground(height, x, z, up=0.0):
    return [x, round(height(x, z) + up, 3), z]


def finish_zone(height, z, name="Finish"):
    """A gate across the straight: the vehicle is held on entry and the level won 5 s later."""
    post = lambda n, x: part(n, (x, 3, 0), (0.5, 6, 0.5), (0.9, 0.9, 0.88, 1))  # noqa: E731
    return {"name": name, "position": ground(height, RUN_X, z), "components": [
        trigger((24, 8, 3)), {"type": "Level1_2Fin", "fields": {}}],
        "children": [post("PostL", -12), post("PostR", 12),
                     part("Banner", (0, 6.2, 0), (24.5, 1.2, 0.3), (0.2, 0.65, 0.25, 1)),
                     part("Line", (0, 0.03, 0), (24, 0.05, 0.6), (1, 1, 1, 1), shader="Unlit")]}


CARGO_AT = (0, 1.4, -1.8)  # the load on the cargo truck's bed (its body collider's top), behind the cab


def cargo_load():
    """The crates on the truck's bed and the headboard ahead of them. The headboard is a collider
    without a body, so it is part of the truck's and stays with it when the load comes loose: the crates
    lean on it when the truck stops hard (a finish holds it dead) rather than fly off over the cab."""
    x, y, z = CARGO_AT
    headboard = part("Headboard", (x, y + 0.5, z + 1.45), (2.2, 1.0, 0.08), (0.3, 0.3, 0.32, 1))
    headboard["components"].append({"type": "BoxCollider", "fields": {}})
    return [{"template": "CargoCrates", "position": list(CARGO_AT)}, headboard]


def state4(height):
    """The cargo run: over a rough stretch of low ridges to the delivery gate; a crate that falls off
    fails the level 3 s later."""
    # Half-buried logs, 0.18 m proud of the ground, every 3 m and a little askew, so the bed rocks.
    zs = [BUMPS_Z[0] + 3.0 * i for i in range(int((BUMPS_Z[1] - BUMPS_Z[0]) / 3) + 1)]
    ridges = [{"name": "Ridge%d" % k, "position": ground(height, RUN_X + (0.6 if k % 2 else -0.6), z, -0.32),
               "rotation": [0, 4 if k % 2 else -4, 0], "components": [
                   {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 8.0, "direction": 0}}],
               "children": [model("Log", "log", rot=(0, 90, 0), scale=(1.0, 1.0, 8.0))]}
              for k, z in enumerate(zs)]
    return [{"name": "RoughStretch", "children": ridges}, finish_zone(height, CARGO_FINISH_Z, "Delivery")]


def turret_at(height, at, zone, ids):
    """A turret and its wake-up zone; `ids` keeps its ids apart from another state's turret."""
    x, z = at
    zx, zz, zw, zl = zone
    gun = {"name": "TurretHead", "id": ids + "Head", "position": [0, 3.2, 0], "components": [
        {"type": "Turret", "fields": {"Bullet": {"template": "TurretBullet"}, "myClip": sound("turret_shot")}},
        {"type": "AudioSource", "fields": {"spatialBlend": 1, "minDistance": 6}}], "children": [
        model("Housing", "combat_turret_housing", scale=(1.4, 0.9, 1.4)),
        model("Barrel", "combat_turret_barrels", (0, 0, 1.3), (90, 0, 0), scale=(0.18, 1.1, 0.18))]}
    base = {"name": "Turret", "position": ground(height, x, z), "components": [
        {"type": "BoxCollider", "fields": {"size": [1.6, 2.8, 1.6], "center": [0, 1.4, 0]}}], "children": [
        model("Base", "combat_turret_base", (0, 1.4, 0), scale=(1.6, 2.8, 1.6)), gun]}
    area = {"name": "TurretArea", "position": ground(height, zx, zz, 3), "components": [
        trigger((zw, 8, zl)), {"type": "TurretArea", "fields": {"myTurret": {"ref": ids + "Head"}}}]}
    return [base, area]


def jeep_kit():
    """What state 5's jeep carries: the cannon on its bonnet (written out, so the rock can aim with its
    barrel) and the seated soldier."""
    cannon = roof_cannon("jeepCannon")
    cannon["position"] = list(JEEP_CANNON)
    return [cannon, {"template": "Soldier", "position": list(DRIVER_SEAT)}]


CANNON_BARREL = "jeepCannonbarrel"  # the id the BlastRock's Aimer refers to


def state5(height):
    """Military: a turret on the way can kill the driver, a blast goes off beside the straight, and the
    rock ahead on the left is blown up by aiming the cannon at it and pressing fire; a gate ends it."""
    bx, bz = BLAST_AT
    rubble = [{"name": "Rubble%d" % k, "id": "rubble%d" % k, "position": ground(height, bx + dx, bz + dz, 0.3),
               "scale": [0.9, 0.6, 0.7], "components": [
                   *mesh("Cube", (0.35, 0.33, 0.3, 1)), {"type": "BoxCollider", "fields": {}},
                   {"type": "Rigidbody", "fields": {"mass": 20, "isKinematic": True}}]}
              for k, (dx, dz) in enumerate([(-1, 0), (1, 0.5), (0, -1), (0.5, 1.2)])]
    blast = {"template": "BlastZone", "position": ground(height, bx, bz, 0.5), "overrides": {
        # The zone reaches across the straight; the blast itself stays where it stands.
        "BoxCollider.center": [RUN_X - bx, 0, 0], "BoxCollider.size": [8, 6, 6],
        "ExplosionBig.myObjects": [{"ref": "rubble%d" % k} for k in range(len(rubble))]}}
    return [*turret_at(height, MILITARY_TURRET, MILITARY_TURRET_ZONE, "militaryTurret"),
            {"name": "Rubble", "children": rubble}, blast, finish_zone(height, MILITARY_FINISH_Z)]


def state6(height):
    """The roof launcher's salvo, fired by a zone on the straight, then a gate."""
    return [{"name": "MissileZone", "position": ground(height, RUN_X, MISSILE_ZONE_Z, 3), "components": [
        trigger((24, 8, 4)), {"type": "MissileTrigger", "fields": {}}]},
        finish_zone(height, MISSILE_FINISH_Z)]


def launcher():
    return {"template": "car_roof_mod6B_Launcher", "position": [0, 2.5, 1.2]}


def state7(height, truck_id, dark_id):
    """Towing: the truck starts with the trailer hitched; the drop zone swaps it for the dropped one,
    standing behind the marker the truck is put on, and a gate follows."""
    sx, sz = RUN_X, -225.0
    towed = {"template": "Trailer", "id": "towedTrailer", "position": ground(height, sx, sz + TOW_OFFSET, 0.25),
             "overrides": {"ConfigurableJoint.connectedBody": {"ref": truck_id, "component": "Rigidbody"}}}
    mark = ground(height, RUN_X, DROP_MARK_Z, 0.6)
    drop_y = height(RUN_X, DROP_Z) + 3
    drop = {"name": "TrailerDrop", "position": [RUN_X, round(drop_y, 3), DROP_Z], "components": [
        trigger((24, 8, 4)),
        {"type": "LevelScienceTrailerDrop", "fields": {"RealTrailer": {"ref": "towedTrailer"}, "Darker": dark_id}}],
        "children": [
            {"template": "DroppedTrailer", "active": False,
             "position": [0, round(height(RUN_X, DROP_MARK_Z + TOW_OFFSET) + 0.25 - drop_y, 3),
                          DROP_MARK_Z + TOW_OFFSET - DROP_Z]},
            {"name": "TruckMark", "position": [0, round(mark[1] - drop_y, 3), DROP_MARK_Z - DROP_Z]}]}
    # The drop fades an image of its own over the screen (the level's overlay lives in the canvas template).
    overlay = {"name": "DropCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "DropDark", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Image", "id": dark_id, "fields": {"color": [0, 0, 0, 0], "raycastTarget": False}}]}]}
    return [towed, drop, overlay, finish_zone(height, TOW_FINISH_Z)]


def state8(height):
    """The earthquake on the straight: the vehicle is held, the view glides to a point beside it, dust
    rises and the rock right of the straight breaks loose; won 12 s after entering."""
    qx, qz = QUAKE_ROCK
    zy = height(RUN_X, QUAKE_Z) + 3
    rock_y = height(qx, qz) + 2.2
    quake = {"name": "EarthQuake", "position": [RUN_X, round(zy, 3), QUAKE_Z], "components": [
        trigger((24, 8, 4)),
        {"type": "AudioSource", "fields": {"clip": sound("rock"), "loop": True, "playOnAwake": False,
                                           "spatialBlend": 0, "volume": 0.9}},
        {"type": "LevelScienceEarthQuake", "fields": {"Shaker": 0.0}}], "children": [
        # Child 0: the view the camera glides to, left of the straight, looking across at the rock.
        {"name": "QuakeView", "active": False, "position": [-10, 5, -14], "rotation": [12, 52, 0]},
        {"name": "QuakeDust", "active": False, "position": [qx - RUN_X, -2.5, qz - QUAKE_Z], "components": [
            {"type": "ParticleSystem", "fields": {"emissionRate": 40.0, "startSize": 2.5, "startLifetime": 3.0,
                                                  "startSpeed": 2.0, "startColor": [0.6, 0.55, 0.45, 0.45],
                                                  "coneAngle": 70.0, "maxParticles": 150}}]}]}
    rock_mesh = {"type": "MeshFilter", "fields": {"primitive": "Sphere", "meshAsset": {"asset": "models/rock_1.glb"}}}
    erase = {"name": "EraseRock", "position": [qx, round(rock_y - 1.6, 3), qz], "scale": [6, 2, 5], "components": [
        rock_mesh, {"type": "MeshRenderer", "fields": {"color": [0.8, 0.78, 0.75, 1]}},
        {"type": "MeshCollider", "fields": {}}]}
    shake = {"name": "ShakeRock", "position": [qx, round(rock_y, 3), qz], "scale": [3, 2.4, 3], "components": [
        rock_mesh, {"type": "MeshRenderer", "fields": {"color": [0.7, 0.68, 0.65, 1]}},
        {"type": "MeshCollider", "fields": {}},
        {"type": "Rigidbody", "fields": {"mass": 5000, "isKinematic": True}},
        {"type": "AudioSource", "fields": {"clip": sound("crash2"), "playOnAwake": False, "spatialBlend": 1,
                                           "minDistance": 8}}]}
    return [quake, erase, shake]


def states(height, vehicle_ids, dark_id="dropDark"):
    """The objects of career states 4..8, by state."""
    return {4: state4(height), 5: state5(height), 6: state6(height), 7: state7(height, vehicle_ids[7], dark_id),
            8: state8(height)}


def vehicle_kit(k):
    """What career state k's vehicle carries besides its winch."""
    return {4: cargo_load(), 5: jeep_kit(), 6: [launcher()]}.get(k, [])
