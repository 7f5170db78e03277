#!/usr/bin/env python3
"""Writes the drivable vehicle templates (content/templates/<Name>.template.json): the bodies' parts
carry the models of tools/make_models.py, each on the object (and in the pose) its primitive had.

Each vehicle is a tagged "Player" root with its rigid body, body collider and controller; wheel
colliders under "Wheel Colliders", wheel models under "Wheels"; the camera rig's pivots: the chase
pivot "CamObject" and, at the driver's eye point, the inner pivot "CamInObject" holding the cabin mount
"CamInnerPos"; and "OutCamKills", whose first child is the cabin interior seen only from inside.
Run it after changing a vehicle's numbers and commit what it writes (tools/make_content.py runs every
generator).
"""
import copy
import math

import content_json


WHITE = (1, 1, 1)


def shape(primitive, model):
    """A mesh filter: the model (content/models/<model>.glb, made by tools/make_models.py in the
    primitive's own space, so the object's pose fits both) or the bare primitive."""
    fields = {"primitive": primitive}
    if model:
        fields["meshAsset"] = {"asset": "models/%s.glb" % model}
    return {"type": "MeshFilter", "fields": fields}


def box(name, pos, size, color, rot=(0, 0, 0), shader=None, model=None):
    # A model carries its own colours; the renderer's stays white so they show as made.
    look = {"color": list(WHITE if model else color)}
    if shader:
        look["shader"] = shader
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(size),
            "components": [shape("Cube", model), {"type": "MeshRenderer", "fields": look}]}


def cyl(name, pos, diameter, length, color, rot=(0, 0, 90), model=None, id=None):
    o = {"name": name, "position": list(pos), "rotation": list(rot), "scale": [diameter, length / 2, diameter],
         "components": [shape("Cylinder", model),
                        {"type": "MeshRenderer", "fields": {"color": list(WHITE if model else color)}}]}
    if id:
        o["id"] = id
    return o


TYRE = (0.08, 0.08, 0.08)
RIM = (0.6, 0.6, 0.62)


def wheel_model(name, diameter, width, wheel=None):
    # The model object takes the wheel pose; its children lie along the axle (local X). Its first child
    # holds the mud clumps the wheel effects throw, from points round the tyre's tread. The tyre's
    # renderer is the controller's mud-blend target (myWheelMat).
    r = diameter / 2
    tread = [{"name": "Tread%d" % k, "id": "%sTread%d" % (name, k),
              "position": [0, round(-r * math.cos(a), 3), round(-r * math.sin(a), 3)]}
             for k, a in enumerate((-0.6, 0.0, 0.6))]
    effects = [{"type": "TekerScripti", "fields": {
        "Cizgi": [{"ref": t["id"]} for t in tread], "MyCamur": {"template": "MudClump"},
        "myWheel": wheel, "Offset": round(width * 0.4, 3)}}] if wheel else []
    return {"name": name, "id": name, "components": effects, "children": [
        {"name": "Mud"},
        *tread,
        cyl("Tyre", (0, 0, 0), diameter, width, TYRE, model="vehicle_tyre", id=name + "Tyre"),
        cyl("Rim", (0, 0, 0), diameter * 0.55, width * 1.05, RIM, model="vehicle_rim"),
        box("Spoke", (0, 0, 0), (width * 1.1, diameter * 0.5, 0.08), RIM, model="vehicle_hub"),
    ]}


def wheel_collider(name, pos, v):
    return {"name": name, "id": name + "C", "position": list(pos), "layer": "Wheel", "components": [{
        "type": "WheelCollider", "id": name + "W", "fields": {
            "radius": v["radius"], "suspensionDistance": v["travel"], "forceAppPointDistance": v["app"],
            "mass": v["wheelMass"], "wheelDampingRate": 1.0,
            "suspensionSpring.spring": v["spring"], "suspensionSpring.damper": v["damper"],
            "forwardFriction.stiffness": v["grip"], "sidewaysFriction.stiffness": v["sideGrip"],
            "motorTorque": 0.0}},
        # The wheel feels the water with a trigger sphere of its size, and sprays from its first child.
        {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": v["radius"]}},
        {"type": "TekerFosu", "fields": {}}],
        "children": [{"template": "Spray", "name": "Spray", "position": [0, -v["radius"] * 0.8, 0],
                      "rotation": [-60, 180, 0]}]}


def sound(name):
    return {"asset": "sounds/%s.ogg" % name}


def particles(name, fields, rotation=(-90, 0, 0)):
    """A template of one particle system (its +Z, the emission axis, up unless turned)."""
    f = {"simulationSpace": "World"}
    f.update(fields)
    return {"name": name, "rotation": list(rotation), "components": [{"type": "ParticleSystem", "fields": f}]}


# Steam off a stalled engine's bonnet, a hot engine's hiss as it meets water, and the exhaust smoke,
# whose rate and colour the controller sets from the accelerator.
EFFECTS = [
    particles("Steam", {"emissionRate": 25.0, "startSpeed": 1.6, "startSize": 0.9, "startLifetime": 2.5,
                        "startColor": [0.92, 0.92, 0.92, 0.45], "coneAngle": 18.0, "gravityModifier": -0.03,
                        "maxParticles": 80}),
    particles("Hiss", {"loop": False, "duration": 1.2, "emissionRate": 70.0, "startSpeed": 3.5, "startSize": 0.5,
                       "startLifetime": 1.0, "startColor": [1, 1, 1, 0.6], "coneAngle": 40.0, "maxParticles": 90}),
    particles("ExhaustSmoke", {"emissionRate": 0.0, "startSpeed": 1.2, "startSize": 0.35, "startLifetime": 1.4,
                               "startColor": [0.3, 0.3, 0.35, 0.1], "coneAngle": 12.0, "gravityModifier": -0.02,
                               "maxParticles": 120}, rotation=(0, 0, 0)),
]


# A guide arrow: a flat orange chevron pointing along +Z, glowing (unlit) so it reads in shade.
GUIDE_ARROW = {"name": "GuideArrow", "scale": [0, 0, 0], "components": [{"type": "ArrowScript"}], "children": [
    box("Left", (-0.33, 0, -0.2), (0.25, 0.08, 1.0), (1.0, 0.55, 0.1), rot=(0, 45, 0), shader="Unlit"),
    box("Right", (0.33, 0, -0.2), (0.25, 0.08, 1.0), (1.0, 0.55, 0.1), rot=(0, -45, 0), shader="Unlit")]}


def vehicle(v):
    half = v["track"] / 2
    names = [("FL", -half, v["front"]), ("FR", half, v["front"]), ("RL", -half, v["rear"]),
             ("RR", half, v["rear"])]
    extras = [("XL", -half, v["extra"]), ("XR", half, v["extra"])] if "extra" in v else []
    y = v["mount"]
    colliders = [wheel_collider(n, (x, y, z), v) for n, x, z in names + extras]
    models = [wheel_model(n + "Model", v["radius"] * 2, v["tyreWidth"], n + "W") for n, _, _ in names + extras]
    ctl = {
        "FrontLeftWheelTransform": {"ref": "FLModel"}, "FrontRightWheelTransform": {"ref": "FRModel"},
        "RearLeftWheelTransform": {"ref": "RLModel"}, "RearRightWheelTransform": {"ref": "RRModel"},
        "FrontLeftWheelCollider": "FLW", "FrontRightWheelCollider": "FRW",
        "RearLeftWheelCollider": "RLW", "RearRightWheelCollider": "RRW",
        "ExtraRearWheelsTransform": [{"ref": n + "Model"} for n, _, _ in extras],
        "ExtraRearWheelsCollider": [n + "W" for n, _, _ in extras],
        "_wheelTypeChoise": "FWD", "_mobileControllerType": "UIController", "_dashboardType": "CanvasDashboard",
        "engineTorqueCurve": v["curves"], "totalGears": len(v["curves"]), "gearShiftRate": v["shiftRate"],
        "engineTorque": v["torque"], "maxspeed": v["maxspeed"], "brake": v["brake"], "antiRoll": v["antiRoll"],
        "steerAngle": v["steer"], "highspeedsteerAngle": v["highSteer"], "highspeedsteerAngleAtspeed": v["highSteerAt"],
        "DragVal": v["drag"], "HeatLimit": 100.0, "COM": {"ref": "COM"}, "SteeringWheel": {"ref": "SteeringWheel"},
        "chassis": {"ref": "Chassis"}, "Egzos": {"ref": "Egzos"},
        "myWheelMat": [n + "ModelTyre" for n, _, _ in names + extras],
        "engineClip": sound("engine"), "skidClip": sound("skid"), "engineStartClip": sound("engine_start"),
        "crashClips": [sound("crash1"), sound("crash2")], "gearShiftingClips": [sound("gear1"), sound("gear2")],
    }
    if not v.get("cabinWheel", True):
        ctl["SteeringWheel"] = None
    root = {
        "name": v["name"], "tag": "Player", "layer": "Vehicle",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": v["mass"], "angularDrag": 0.05,
                                             "centerOfMass": list(v["com"])}},
            {"type": "BoxCollider", "fields": {"center": list(v["boxCenter"]), "size": list(v["boxSize"])}},
            {"type": "TolvaCarControllerV2", "fields": ctl},
            # Trees break and scenery sounds on impact, through the vehicle's own source.
            {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 1.0, "minDistance": 5}},
            {"type": "AgacKiran", "fields": {"Crash": [sound("wood")]}},
            {"type": "CrashSound", "fields": {"Rocks": [sound("rock")], "Woods": [sound("wood")]}},
        ],
        "children": [
            *[{"name": name, "position": list(pos), "components": [{"type": "BoxCollider", "fields": {
                "size": list(size)}}]} for name, pos, size in v.get("extraBoxes", [])],
            {"name": "Chassis", "id": "Chassis", "children": wet_canopy(v["parts"]) + exhaust(v["exhaustPipe"])},
            {"name": "COM", "id": "COM", "position": list(v["com"])},
            *camera_rig(v),
            {"name": "Wheel Colliders", "children": colliders},
            # The bonnet the heat model's steam rises from.
            {"name": "kapot", "position": list(v["bonnet"])},
            {"name": "Wheels", "children": models},
        ],
    }
    return root


def exhaust(pipe):
    """The exhaust pipe and, at its outlet, the smoke "Egzos" leaves it by."""
    pos, size, rot, outlet = pipe
    return [box("ExhaustPipe", pos, size, STEEL, rot=rot, model="vehicle_exhaust"),
            {"template": "ExhaustSmoke", "id": "Egzos", "name": "Egzos", "position": list(outlet),
             "rotation": [-30, 180, 0]}]


def wet_canopy(parts):
    """The parts, with `Tente` on the canvas bed cover: it darkens in water and dries slowly, tinting
    its own renderer (white is dry, black soaked)."""
    out = copy.deepcopy(parts)
    for p in out:
        if p["name"] == "Canopy":
            p["id"] = "Canopy"
            p["components"].append({"type": "Tente", "fields": {"MyMat": {"ref": "Canopy"}}})
    return out


def camera_rig(v):
    # The chase pivot rides the vehicle; the main camera follows it from behind. The inner pivot sits at
    # the driver's eyes and turns the inside view; the camera takes the mount's pose below it.
    return [
        {"name": "CamObject", "tag": "CamObject", "position": list(v["pivot"]),
         "components": [{"type": "CamObject"}]},
        {"name": "CamInObject", "tag": "CamInObject", "position": list(v["cabin"]),
         "components": [{"type": "InnerCamP"}], "children": [{"name": "CamInnerPos"}]},
        {"name": "OutCamKills", "children": [{"name": "Cabin", "active": False, "children": v["interior"]}]},
    ]


DASH = (0.12, 0.11, 0.1)
TRIM = (0.2, 0.19, 0.18)
LINING = (0.42, 0.4, 0.37)
DIAL = (0.62, 0.6, 0.52)


def steering_wheel(pos, radius=0.18, tilt=25):
    # The controller turns "SteeringWheel" about its own Z, so the tilt sits on the column above it.
    ring = []
    for k in range(12):
        a = math.radians(k * 30)
        ring.append(box("Rim%d" % k, (math.sin(a) * radius, math.cos(a) * radius, 0),
                        (0.04, radius * 0.56, 0.035), (0.05, 0.05, 0.05), rot=(0, 0, 90 - k * 30)))
    spokes = [box("Spoke%d" % k, (math.sin(math.radians(a)) * radius / 2, math.cos(math.radians(a)) * radius / 2, 0),
                  (0.03, radius, 0.02), (0.15, 0.15, 0.15), rot=(0, 0, -a)) for k, a in enumerate((90, 210, 330))]
    hub = box("Hub", (0, 0, 0.01), (0.09, 0.09, 0.05), (0.15, 0.15, 0.15))
    wheel = {"name": "SteeringWheel", "id": "SteeringWheel", "children": ring + spokes + [hub]}
    return {"name": "SteeringColumn", "position": list(pos), "rotation": [tilt, 0, 0], "children": [
        wheel, box("Column", (0, 0, 0.25), (0.06, 0.06, 0.5), (0.1, 0.1, 0.1))]}


def dials(x, y, z, n=2):
    return [cyl("Dial%d" % k, (x + (k - (n - 1) / 2) * 0.13, y, z), 0.09, 0.02, DIAL, rot=(-70, 0, 0))
            for k in range(n)]


def cab_interior(eye, front, width, floor, roof, back):
    """Dashboard, wheel, pillars, roof lining, doors and rear wall of a closed cab, in vehicle space."""
    ex, ey, ez = eye
    half = width / 2
    dash_y = ey - 0.42
    parts = [
        box("Dashboard", (0, dash_y, front - 0.25), (width - 0.1, 0.3, 0.45), DASH),
        box("DashTop", (0, dash_y + 0.17, front - 0.33), (width - 0.1, 0.04, 0.3), TRIM, rot=(-8, 0, 0)),
        *dials(ex, dash_y + 0.12, front - 0.47),
        steering_wheel((ex, ey - 0.3, ez + 0.58)),
        box("PillarLeft", (-half + 0.06, (dash_y + roof) / 2 + 0.1, front - 0.05), (0.09, roof - dash_y, 0.09), TRIM,
            rot=(-12, 0, 0)),
        box("PillarRight", (half - 0.06, (dash_y + roof) / 2 + 0.1, front - 0.05), (0.09, roof - dash_y, 0.09), TRIM,
            rot=(-12, 0, 0)),
        box("Roof", (0, roof, (front + back) / 2), (width, 0.05, front - back), LINING),
        box("Header", (0, roof - 0.05, front - 0.03), (width, 0.1, 0.06), LINING),
        box("DoorLeft", (-half, (floor + dash_y) / 2 + 0.1, (front + back) / 2), (0.05, dash_y - floor + 0.2,
                                                                                front - back), TRIM),
        box("DoorRight", (half, (floor + dash_y) / 2 + 0.1, (front + back) / 2), (0.05, dash_y - floor + 0.2,
                                                                                front - back), TRIM),
        box("BackWall", (0, (floor + roof) / 2, back), (width, roof - floor, 0.05), TRIM),
        box("Floor", (0, floor, (front + back) / 2), (width, 0.05, front - back), DASH),
    ]
    return parts


def jeep_interior(eye):
    ex, ey, ez = eye
    return [
        box("Dashboard", (0, ey - 0.38, ez + 0.57), (1.5, 0.26, 0.16), DASH),
        *dials(ex, ey - 0.3, ez + 0.485),
        steering_wheel((ex, ey - 0.27, ez + 0.42), radius=0.16, tilt=30),
        box("FramePostLeft", (-0.79, ey - 0.05, ez + 0.66), (0.06, 0.62, 0.06), TRIM, rot=(-10, 0, 0)),
        box("FramePostRight", (0.79, ey - 0.05, ez + 0.66), (0.06, 0.62, 0.06), TRIM, rot=(-10, 0, 0)),
        box("FrameTop", (0, ey + 0.25, ez + 0.71), (1.64, 0.06, 0.06), TRIM),
    ]


def atv_interior():
    return [box("InstrumentPod", (0, 1.3, 0.42), (0.22, 0.1, 0.1), DASH),
            cyl("Dial", (0, 1.355, 0.42), 0.08, 0.02, DIAL, rot=(-20, 0, 0))]


def curves(*gears):
    return [[[s, t] for s, t in g] for g in gears]


TRUCK_RED = (0.7, 0.12, 0.1)
STEEL = (0.25, 0.25, 0.27)
GLASS = (0.35, 0.5, 0.6, 0.2)  # drawn blended, so the cabin view looks out through it

truck_parts = [
    box("Frame", (0, 0.55, -0.2), (1.4, 0.3, 5.8), STEEL, model="vehicle_frame"),
    box("Cab", (0, 1.55, 1.55), (2.3, 1.7, 1.9), TRUCK_RED, model="vehicle_cab_red"),
    box("Windscreen", (0, 1.85, 2.51), (2.0, 0.8, 0.04), GLASS, shader="Transparent/Diffuse"),
    box("Hood", (0, 1.05, 2.75), (2.1, 0.8, 0.6), TRUCK_RED, model="vehicle_hood_red"),
    box("Bed", (0, 1.05, -1.45), (2.4, 0.25, 3.4), STEEL, model="vehicle_bed"),
    box("BedLeft", (-1.15, 1.45, -1.45), (0.1, 0.6, 3.4), TRUCK_RED, model="vehicle_bed_side_red"),
    box("BedRight", (1.15, 1.45, -1.45), (0.1, 0.6, 3.4), TRUCK_RED, model="vehicle_bed_side_red"),
    box("BedBack", (0, 1.45, -3.1), (2.4, 0.6, 0.1), TRUCK_RED, model="vehicle_bed_back_red"),
    box("Bumper", (0, 0.6, 3.1), (2.4, 0.3, 0.25), STEEL, model="vehicle_bumper"),
    box("Canopy", (0, 1.95, -1.4), (2.3, 1.1, 3.3), (0.42, 0.4, 0.3), model="vehicle_canopy_canvas"),
]
# A stack behind the cab on the right, its outlet above the cab roof.
TRUCK_EXHAUST = ((1.0, 2.0, 0.42), (0.12, 1.4, 0.12), (0, 0, 0), (1.0, 2.72, 0.42))

# Tuning, on dirt (grip 1; mud and grass scale it down). Cornering at full lock is grip-bound, so a
# vehicle's sideways stiffness sets its lateral acceleration (steady, past the curve's peak: about 0.6 of
# it); body roll comes from the centre of mass over the point the tyre forces act at (`app` above the
# wheel base), against the springs and the anti-roll bars; stopping power is the brake torque over the
# wheel radius (front wheels take `brake`, the rear half of it), below what the forward grip holds.
#
# The truck is loaded: 3.8 t with its centre of mass high over the bed, soft anti-roll bars, tyre forces
# low, so it leans visibly into a hard turn; hard tyres on a heavy axle grip least sideways (about 0.6 g
# at full lock), it takes 9-14 s to 40 and brakes at about 0.7 g.
TRUCK = dict(
    name="Truck", mass=3800, com=(0, 0.65, 0), boxCenter=(0, 1.15, 0), boxSize=(2.3, 1.5, 6.2),
    track=2.0, front=2.0, rear=-1.8, mount=0.45, radius=0.55, travel=0.3, app=0.1, wheelMass=60,
    tyreWidth=0.45, spring=45000, damper=5000, torque=2800, maxspeed=60, brake=4800, antiRoll=4000,
    grip=1.1, sideGrip=0.8,
    steer=35, highSteer=8, highSteerAt=60, drag=0.05, shiftRate=25, cabin=(-0.45, 1.9, 1.4),
    pivot=(0, 1.5, 0), bonnet=(0, 1.5, 2.75),
    interior=cab_interior((-0.45, 1.9, 1.4), front=2.47, width=2.2, floor=0.8, roof=2.33, back=0.66),
    curves=curves([(0, 1.0), (20, 0.9), (40, 0.4)], [(0, 0.9), (35, 0.85), (60, 0.4)],
                  [(0, 0.8), (50, 0.75), (70, 0.35)], [(0, 0.7), (60, 0.6), (80, 0.3)]),
    parts=truck_parts, exhaustPipe=TRUCK_EXHAUST)

# The truck for cargo: no cover over its bed, and a body collider that stops at the bed's floor so a load
# rides in the bed rather than on a roof of air; the cab keeps a box of its own above it.
CARGO_TRUCK = dict(TRUCK, name="CargoTruck", boxCenter=(0, 0.9, 0), boxSize=(2.3, 1.0, 6.2),
                   extraBoxes=[("CabBox", (0, 1.55, 1.55), (2.3, 1.7, 1.9))],
                   parts=[p for p in truck_parts if p["name"] != "Canopy"])

SIX_GREEN = (0.2, 0.35, 0.15)
six_parts = [copy.deepcopy(p) for p in truck_parts if not p["name"].startswith("Bed") and p["name"] != "Canopy"] + [
    box("Canopy", (0, 2.0, -2.1), (2.3, 1.2, 4.4), (0.3, 0.34, 0.2), model="vehicle_canopy_olive"),
    box("Frame", (0, 0.55, -0.9), (1.4, 0.3, 7.2), STEEL, model="vehicle_frame"),
    box("Bed", (0, 1.05, -2.1), (2.4, 0.25, 4.6), STEEL, model="vehicle_bed"),
    box("BedLeft", (-1.15, 1.5, -2.1), (0.1, 0.7, 4.6), SIX_GREEN, model="vehicle_bed_side_green"),
    box("BedRight", (1.15, 1.5, -2.1), (0.1, 0.7, 4.6), SIX_GREEN, model="vehicle_bed_side_green"),
    box("BedBack", (0, 1.5, -4.35), (2.4, 0.7, 0.1), SIX_GREEN, model="vehicle_bed_back_green"),
]
six_parts = [p for p in six_parts if p["name"] != "Frame"] + [
    box("Frame", (0, 0.55, -0.9), (1.4, 0.3, 7.2), STEEL, model="vehicle_frame")]
for p in six_parts:
    if p["name"] in ("Cab", "Hood"):
        p["components"][0]["fields"]["meshAsset"]["asset"] = "models/vehicle_%s_green.glb" % p["name"].lower()

# The six-wheel truck is the heaviest, 5.5 t, slow to turn on its long wheelbase; like the truck it leans
# and grips about 0.6 g; six braked wheels stop it at about 0.7 g.
SIX = dict(TRUCK, name="SixWheelTruck", mass=5500, com=(0, 0.65, -0.6), boxCenter=(0, 1.15, -0.7),
           boxSize=(2.3, 1.5, 7.6), rear=-2.2, extra=-3.6, torque=3800, maxspeed=55, brake=5000,
           spring=60000, damper=7000, antiRoll=6000, sideGrip=0.85, parts=six_parts,
           curves=curves([(0, 1.0), (20, 0.9), (40, 0.45)], [(0, 0.9), (35, 0.85), (60, 0.45)],
                         [(0, 0.8), (50, 0.75), (70, 0.4)], [(0, 0.7), (60, 0.6), (80, 0.3)]))

JEEP_GREEN = (0.3, 0.4, 0.22)
jeep_parts = [
    box("Tub", (0, 0.85, -0.2), (1.7, 0.7, 3.4), JEEP_GREEN, model="vehicle_tub_olive"),
    box("Hood", (0, 1.05, 1.25), (1.6, 0.35, 1.1), JEEP_GREEN, model="vehicle_hood_olive"),
    box("Grille", (0, 0.9, 1.82), (1.4, 0.55, 0.06), (0.1, 0.1, 0.1), model="vehicle_grille"),
    box("Windscreen", (0, 1.5, 0.65), (1.6, 0.6, 0.05), GLASS, rot=(-10, 0, 0), shader="Transparent/Diffuse"),
    box("RollBarLeft", (-0.75, 1.6, -0.6), (0.08, 0.8, 0.08), (0.1, 0.1, 0.1), model="vehicle_tube_y"),
    box("RollBarRight", (0.75, 1.6, -0.6), (0.08, 0.8, 0.08), (0.1, 0.1, 0.1), model="vehicle_tube_y"),
    box("RollBarTop", (0, 2.0, -0.6), (1.58, 0.08, 0.08), (0.1, 0.1, 0.1), model="vehicle_tube_x"),
    box("SeatFront", (-0.4, 1.25, 0.0), (0.5, 0.2, 0.5), (0.15, 0.12, 0.1), model="vehicle_seat"),
    cyl("Spare", (0, 1.0, -2.0), 0.8, 0.3, TYRE, rot=(90, 0, 0), model="vehicle_tyre"),
]
# Out low at the back on the left.
JEEP_EXHAUST = ((-0.55, 0.5, -1.85), (0.08, 0.3, 0.08), (90, 0, 0), (-0.55, 0.5, -2.02))
# The jeep sits between: 1.8 t with crew and kit, all-terrain tyres a little grippier than the trucks'
# (about 0.75 g), moderate roll, 6-9 s to 40, brakes near 0.75 g.
JEEP = dict(
    name="Jeep", mass=1800, com=(0, 0.5, 0), boxCenter=(0, 0.95, 0), boxSize=(1.75, 0.9, 3.9),
    track=1.6, front=1.35, rear=-1.3, mount=0.5, radius=0.42, travel=0.28, app=0.05, wheelMass=40,
    tyreWidth=0.35, spring=30000, damper=3500, torque=1800, maxspeed=90, brake=1900, antiRoll=3000,
    grip=1.2, sideGrip=1.15,
    # The cabin view's eye is a seated driver's, just ahead of his face (a level's soldier sits on the
    # seat's cushion, 1.35 m up); the open tub's dash and frame stay where they were built.
    steer=35, highSteer=6, highSteerAt=80, drag=0.03, shiftRate=20, cabin=(-0.4, 2.15, 0.3),
    pivot=(0, 1.2, 0), bonnet=(0, 1.25, 1.25),
    interior=jeep_interior((-0.4, 1.55, 0.0)),
    curves=curves([(0, 1.0), (15, 0.9), (30, 0.4)], [(0, 0.9), (30, 0.85), (50, 0.4)],
                  [(0, 0.8), (45, 0.75), (65, 0.4)], [(0, 0.7), (60, 0.65), (85, 0.35)],
                  [(0, 0.6), (80, 0.55), (100, 0.3)]),
    parts=jeep_parts, exhaustPipe=JEEP_EXHAUST)

ATV_ORANGE = (0.85, 0.45, 0.05)
atv_parts = [
    box("Frame", (0, 0.6, 0), (0.8, 0.35, 1.7), STEEL, model="vehicle_frame"),
    box("FrontRack", (0, 0.95, 0.65), (1.0, 0.15, 0.55), ATV_ORANGE, model="vehicle_rack_orange"),
    box("RearRack", (0, 0.95, -0.6), (1.0, 0.15, 0.6), ATV_ORANGE, model="vehicle_rack_orange"),
    box("Seat", (0, 1.0, -0.05), (0.45, 0.2, 0.8), (0.1, 0.1, 0.1), model="vehicle_seat"),
    box("Tank", (0, 1.0, 0.35), (0.5, 0.25, 0.35), ATV_ORANGE, model="vehicle_tank_orange"),
    box("HandlebarStem", (0, 1.15, 0.5), (0.06, 0.35, 0.06), STEEL, model="vehicle_tube_steel"),
]
ATV_EXHAUST = ((0.28, 0.75, -0.8), (0.07, 0.35, 0.07), (90, 0, 0), (0.28, 0.75, -0.99))
# The ATV is light and quick: 520 kg with its rider high on the seat, knobbly tyres that grip most
# (about 0.85 g), a little roll, 4-7 s to 40, brakes near 0.75 g.
ATV = dict(
    name="ATV", mass=520, com=(0, 0.3, 0), boxCenter=(0, 0.75, 0), boxSize=(1.0, 0.6, 1.9),
    track=1.0, front=0.65, rear=-0.6, mount=0.35, radius=0.3, travel=0.18, app=0.05, wheelMass=15,
    tyreWidth=0.28, spring=15000, damper=1400, torque=520, maxspeed=70, brake=380, antiRoll=1500,
    grip=1.4, sideGrip=1.35,
    steer=32, highSteer=8, highSteerAt=60, drag=0.03, shiftRate=15, cabin=(0, 1.5, -0.1),
    pivot=(0, 1.0, 0), bonnet=(0, 1.15, 0.35), interior=atv_interior(),
    cabinWheel=False,
    curves=curves([(0, 1.0), (12, 0.8), (20, 0.35), (40, 0.3)], [(0, 0.9), (35, 0.85), (60, 0.4)],
                  [(0, 0.8), (50, 0.75), (70, 0.4)], [(0, 0.7), (60, 0.6), (80, 0.3)]),
    parts=atv_parts, exhaustPipe=ATV_EXHAUST)

out = content_json.out_dir(__doc__)
for effect in EFFECTS + [GUIDE_ARROW]:
    content_json.write(out, "templates/%s.template.json" % effect["name"], effect)
for v in (TRUCK, CARGO_TRUCK, SIX, JEEP, ATV):
    t = vehicle(v)
    if v is ATV:
        # The handlebar turns with the front-left wheel, half as far.
        t["children"][0]["children"].append({
            "name": "Handlebar", "position": [0, 1.35, 0.5],
            "components": [{"type": "ATVDireksiyon", "fields": {"myWh": "FLW"}}],
            "children": [box("Bar", (0, 0, 0), (0.8, 0.05, 0.05), (0.1, 0.1, 0.1), model="vehicle_tube_x")]})
    content_json.write(out, "templates/%s.template.json" % v["name"], t)
