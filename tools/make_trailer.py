#!/usr/bin/env python3
"""Writes the towable trailer: its model (content/models/trailer_body.glb) and two templates,
content/templates/Trailer.template.json (with its hitch) and DroppedTrailer.template.json (the same
trailer standing on its own, without one).

A single-axle flatbed with side boards on a rigid body of its own, rolling on two wheel colliders of its
own; its wheel models follow them (`TrailerWheel`). The hitch is a joint at the tip of the drawbar that
holds the tip in place and leaves the trailer free to swing round and pitch over crests, and to roll a
little: a level connects it to the vehicle (the instance's override "ConfigurableJoint.connectedBody")
with the trailer placed so that the tip lies on the vehicle's tow point. Left unconnected the joint holds
the tip to the world where it stands. The trucks' tow point is TOW_POINT in their space; the trailer's
origin sits like theirs, 0.25 m above the ground at rest, so a trailer put TOW_OFFSET behind a truck's
origin, at the same height and heading, is hitched to it.

Run it after changing the trailer and commit what it writes (tools/make_content.py runs every generator).
"""
import math

import content_json
import make_models
import model_kit as K

TEX = "../textures/models/"

# The drawbar's tip in the trailer's space, and the tow point behind the trucks' beds in theirs.
HITCH = (0.0, 0.6, 3.2)
TOW_POINT = (0.0, 0.6, -3.35)
TOW_OFFSET = (0.0, 0.0, TOW_POINT[2] - HITCH[2])

# 1.2 t loaded: a third of the truck, so it pulls it at full speed on the flat and slows it on a climb.
# The centre of mass lies 0.2 m ahead of the axle, so the drawbar presses down on the tow point.
MASS = 1200
AXLE_Z = -0.3
COM = (0.0, 0.6, AXLE_Z + 0.2)
TRACK = 2.4
RADIUS = 0.4
TYRE_WIDTH = 0.3
MOUNT = 0.25  # the wheel's centre rests half its travel below: its base 0.25 m under the origin
TRAVEL = 0.2
GROUND = MOUNT - TRAVEL / 2 - RADIUS  # the ground under the trailer at rest, in its space
JACK_Z = HITCH[2] - 0.77
DECK = (-1.0, 0.35, -2.0, 1.0, 0.55, 1.6)  # x0, y0, z0, x1, y1, z1 of the deck's frame

PAINT = (0.22, 0.33, 0.48, 1)
STEEL = make_models.STEEL
BLACK = make_models.BLACK
LAMP_RED = (0.75, 0.05, 0.04, 1)
AMBER = make_models.AMBER


def beam(m, a, b, width, height, color):
    """A square bar from a to b (its ends square to it), its sides facing out."""
    d = K.norm(K.v_sub(b, a))
    side = K.v_mul(K.norm(K.cross((0, 1, 0), d)), width / 2)
    up = K.v_mul(K.norm(K.cross(d, side)), height / 2)
    ends = [[K.v_add(K.v_add(p, K.v_mul(side, i)), K.v_mul(up, j)) for i, j in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
            for p in (a, b)]
    for k in range(4):
        q = (ends[0][k], ends[0][(k + 1) % 4], ends[1][(k + 1) % 4], ends[1][k])
        centre = K.v_mul(K.v_add(q[0], q[2]), 0.5)
        mid = K.v_mul(K.v_add(a, b), 0.5)
        m.quad("paint", *q, color=color, face=K.v_sub(centre, mid))
    m.quad("paint", *ends[0], color=color, face=K.v_mul(d, -1))
    m.quad("paint", *ends[1], color=color, face=d)


def body_model():
    """Everything but the wheels, in the trailer's space: the frame, a planked deck, side boards with
    stakes, mudguards over the wheels, the A-frame drawbar with its coupler and jack, the lamps."""
    m = K.Mesh()
    x0, y0, z0, x1, y1, z1 = DECK
    m.box("paint", (x0, y0, z0), (x1, y1 - 0.03, z1), color=STEEL)
    for k in range(10):  # the deck's planks, along the trailer
        a, b = x0 + k * (x1 - x0) / 10, x0 + (k + 1) * (x1 - x0) / 10 - 0.006
        c = 0.8 + 0.2 * K.hash01(k, 41)
        m.quad("planks", (a, y1, z0), (a, y1, z1), (b, y1, z1), (b, y1, z0),
               uv=((k / 10, 0), (k / 10, 3), ((k + 1) / 10, 3), ((k + 1) / 10, 0)), color=(c, c, c, 1))
    top = y1 + 0.45
    for s in (-1, 1):  # side boards, then the front and the tailgate
        x = x1 if s > 0 else x0
        m.box("paint", (x - 0.05 if s > 0 else x, y1, z0), (x if s > 0 else x + 0.05, top, z1), color=PAINT)
        for k in range(5):
            z = z0 + 0.1 + k * (z1 - z0 - 0.2) / 4
            m.box("paint", (x - 0.06 if s > 0 else x - 0.01, y0, z - 0.03), (x + 0.01 if s > 0 else x + 0.06, top,
                                                                              z + 0.03),
                  color=make_models.darker(PAINT, 0.55))
    for z in (z0, z1 - 0.05):
        m.box("paint", (x0, y1, z), (x1, top, z + 0.05), color=PAINT)
    m.box("paint", (x0, top - 0.03, z0), (x1, top, z0 + 0.05), color=make_models.darker(PAINT, 0.5))
    for s in (-1, 1):  # mudguards: a curved sheet over each wheel
        xa, xb = sorted((s * (TRACK / 2 - TYRE_WIDTH / 2 - 0.03), s * (TRACK / 2 + TYRE_WIDTH / 2 + 0.03)))
        steps = 8
        for k in range(steps):
            a0, a1 = math.pi * k / steps, math.pi * (k + 1) / steps
            r = RADIUS + 0.08
            cy = MOUNT - TRAVEL / 2
            p0 = (AXLE_Z + r * math.cos(a0), cy + r * math.sin(a0))
            p1 = (AXLE_Z + r * math.cos(a1), cy + r * math.sin(a1))
            m.quad("paint", (xa, p0[1], p0[0]), (xa, p1[1], p1[0]), (xb, p1[1], p1[0]), (xb, p0[1], p0[0]),
                   color=BLACK, face=(0, 1, 0))
        inner, outer = (x1, xb) if s > 0 else (xa, x0)
        m.box("paint", (inner, y0, AXLE_Z - 0.15), (outer, y0 + 0.1, AXLE_Z + 0.15), color=STEEL)  # its bracket
    # The axle under the deck.
    m.box("paint", (-TRACK / 2, MOUNT - TRAVEL / 2 - 0.05, AXLE_Z - 0.05),
          (TRACK / 2, MOUNT - TRAVEL / 2 + 0.05, AXLE_Z + 0.05), color=make_models.darker(STEEL, 0.7))
    # The drawbar: two beams from the deck's front corners to the coupler at the tip.
    hx, hy, hz = HITCH
    for sx in (-1, 1):
        beam(m, (sx * 0.8, hy, z1 - 0.1), (hx + sx * 0.05, hy, hz - 0.2), 0.12, 0.12, STEEL)
    m.box("paint", (hx - 0.09, hy - 0.08, hz - 0.3), (hx + 0.09, hy + 0.08, hz), color=BLACK)  # the coupler
    m.box("paint", (0.18, GROUND + 0.05, JACK_Z - 0.03), (0.24, hy + 0.25, JACK_Z + 0.03), color=STEEL)  # the jack
    m.box("paint", (0.14, GROUND + 0.02, JACK_Z - 0.07), (0.28, GROUND + 0.05, JACK_Z + 0.07), color=BLACK)
    for s in (-1, 1):  # tail lamps and the side markers
        x = s * 0.8
        m.box("paint", (x - 0.12, y0 + 0.02, z0 - 0.03), (x + 0.12, y0 + 0.14, z0), color=LAMP_RED)
        m.box("paint", (s * 1.0 - 0.02, y1 + 0.3, z1 - 0.3), (s * 1.0 + 0.02, y1 + 0.36, z1 - 0.2), color=AMBER)
    return m


def box_collider(center, size):
    return {"type": "BoxCollider", "fields": {"center": list(center), "size": list(size)}}


def wheel(side):
    x = side * TRACK / 2
    name = "WL" if side < 0 else "WR"
    collider = {"name": name, "position": [x, MOUNT, AXLE_Z], "layer": "Wheel", "components": [{
        "type": "WheelCollider", "id": name + "W", "fields": {
            "radius": RADIUS, "suspensionDistance": TRAVEL, "forceAppPointDistance": 0.1, "mass": 30.0,
            "wheelDampingRate": 0.5, "suspensionSpring.spring": 40000.0, "suspensionSpring.damper": 4000.0,
            "forwardFriction.stiffness": 1.0, "sidewaysFriction.stiffness": 1.0}}]}
    # The model object takes the wheel's pose; its tyre lies along the axle (local X).
    model = {"name": name + "Model", "position": [x, MOUNT - TRAVEL / 2, AXLE_Z],
             "components": [{"type": "TrailerWheel", "fields": {"myWheel": name + "W"}}],
             "children": [{"name": "Tyre", "rotation": [0, 0, 90], "scale": [RADIUS * 2, TYRE_WIDTH / 2, RADIUS * 2],
                           "components": [{"type": "MeshFilter", "fields": {
                               "primitive": "Cylinder", "meshAsset": {"asset": "models/vehicle_wheel.glb"}}},
                               {"type": "MeshRenderer", "fields": {"color": [1, 1, 1]}}]}]}
    return collider, model


def trailer(hitched):
    x0, y0, z0, x1, y1, z1 = DECK
    deck_h = y1 + 0.45 - y0
    components = [
        {"type": "Rigidbody", "fields": {"mass": MASS, "angularDrag": 0.05, "centerOfMass": list(COM)}},
        box_collider((0, y0 + deck_h / 2, (z0 + z1) / 2), (x1 - x0, deck_h, z1 - z0)),
        box_collider((0, HITCH[1], (z1 + HITCH[2]) / 2), (0.3, 0.16, HITCH[2] - z1)),  # the drawbar
    ]
    if not hitched:
        # Standing alone it rests level on its jack, wound down to the ground.
        jack = (0.21, (HITCH[1] + GROUND) / 2, JACK_Z)
        components.append(box_collider(jack, (0.14, HITCH[1] - GROUND, 0.14)))
    if hitched:
        # X along the vehicle's up: it swings round freely, pitches and rolls within 35 degrees.
        components.append({"type": "ConfigurableJoint", "fields": {
            "anchor": list(HITCH), "axis": [0, 1, 0],
            "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
            "angularXMotion": "Free", "angularYMotion": "Limited", "angularZMotion": "Limited",
            "angularLimit": 35.0}})
    left, right = wheel(-1), wheel(1)
    return {"name": "Trailer" if hitched else "DroppedTrailer", "components": components, "children": [
        {"name": "Body", "components": [
            {"type": "MeshFilter", "fields": {"primitive": "Cube", "meshAsset": {"asset": "models/trailer_body.glb"}}},
            {"type": "MeshRenderer", "fields": {"color": [1, 1, 1]}}]},
        {"name": "Wheel Colliders", "children": [left[0], right[0]]},
        {"name": "Wheels", "children": [left[1], right[1]]},
    ]}


def main():
    out = content_json.out_dir(__doc__)
    with open(content_json.path(out, "models/trailer_body.glb"), "wb") as f:
        f.write(K.glb_bytes(body_model(), make_models.MATERIALS, "trailer_body"))
    for hitched in (True, False):
        t = trailer(hitched)
        content_json.write(out, "templates/%s.template.json" % t["name"], t)


if __name__ == "__main__":
    main()
