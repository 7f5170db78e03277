#!/usr/bin/env python3
"""Writes the combat models (content/models/combat_*.glb): the enemy turret (its pedestal, the housing
that turns to aim and the twin barrels on it), the roof cannon (its mount and the barrel, a model of
its own so the recoil moves it alone), the roof missile rack with its four tubes, the missile and its
flame, the bullet's tracer, and the parts of the seated soldier.

Each model is made in the space of the object that carries it, at scale 1 (origin at the object's
pivot: the pedestal's foot, the housing's turning point, the barrel's rest point, a body part's joint),
so the templates place them without scaling and the colliders stay as the templates set them. Colours
are per vertex under a white renderer; the flame and the tracer are drawn unlit.

Run it after changing a model and commit what it writes (tools/make_content.py runs every generator)."""
import math

import content_json
import model_kit as K

OLIVE = (0.3, 0.34, 0.24, 1)
OLIVE_DARK = (0.2, 0.23, 0.16, 1)
CONCRETE = (0.55, 0.54, 0.5, 1)
STEEL = (0.22, 0.22, 0.24, 1)
GUNMETAL = (0.12, 0.12, 0.13, 1)
MISSILE_WHITE = (0.86, 0.86, 0.83, 1)
MISSILE_RED = (0.78, 0.14, 0.1, 1)
FLAME = (1.0, 0.62, 0.15, 1)
FLAME_CORE = (1.0, 0.93, 0.65, 1)
TRACER = (1.0, 0.86, 0.35, 1)
UNIFORM = (0.33, 0.36, 0.24, 1)
SKIN = (0.72, 0.55, 0.42, 1)
BOOT = (0.1, 0.09, 0.08, 1)
HELMET = (0.26, 0.3, 0.2, 1)

MATERIALS = {"paint": K.Material("paint")}


def box(m, lo, hi, color):
    """A box whose faces are lit by their facing: the top lighter, the bottom darker."""
    for face, k in (("+y", 1.05), ("-y", 0.7), ("+x", 0.92), ("-x", 0.92), ("+z", 0.97), ("-z", 0.85)):
        m.box("paint", lo, hi, color=K.v_mul(color[:3], k) + (1,),
              skip=tuple(f for f in ("+x", "-x", "+y", "-y", "+z", "-z") if f != face))


def lathe_along(profile, segments, color, axis="z", at=(0, 0, 0)):
    """A surface of revolution about an axis through `at`: profile is (radius, distance along the axis)
    pairs; a radius of 0 at either end closes it."""
    t = K.Mesh()
    t.lathe("paint", profile, segments, color=lambda i, j, p: color)
    if axis == "y":
        return t.transformed(lambda p: K.v_add(p, at))
    if axis == "z":
        return t.transformed(lambda p: K.v_add(K.rotate_x(p, 90), at), lambda n: K.rotate_x(n, 90))
    return t.transformed(lambda p: K.v_add(K.rotate_z(p, -90), at), lambda n: K.rotate_z(n, -90))


def rod(r, z0, z1, color, segments=10, at=(0, 0)):
    """A closed round bar along Z from z0 to z1, centred on x, y = at."""
    return lathe_along([(0, z0), (r, z0), (r, z1), (0, z1)], segments, color, "z", (at[0], at[1], 0))


def in_part(mesh, pos=(0, 0, 0), rot_x=0, scale=(1, 1, 1)):
    """The mesh, made in its parent's metres, in the space of an object placed at `pos`, turned `rot_x`
    degrees about X and scaled by `scale`: the model of an object that keeps the pose of the primitive it
    replaced (the sandbox's turret), so the scene's objects stay as they were."""
    def point(p):
        q = K.rotate_x(K.v_sub(p, pos), -rot_x)
        return (q[0] / scale[0], q[1] / scale[1], q[2] / scale[2])

    def normal(n):
        q = K.rotate_x(n, -rot_x)
        return (q[0] * scale[0], q[1] * scale[1], q[2] * scale[2])
    return mesh.transformed(point, normal)


# The poses the turret's parts keep (position, rotation about X, scale): the pedestal under the turret's
# root, the housing and the barrels under its turning head.
TURRET_BASE_PART = ((0, 1.4, 0), 0, (1.6, 2.8, 1.6))
TURRET_HOUSING_PART = ((0, 0, 0), 0, (1.4, 0.9, 1.4))
TURRET_BARREL_PART = ((0, 0, 1.3), 90, (0.18, 1.1, 0.18))


# --- the turret ---------------------------------------------------------------------------------------

def turret_base():
    """The pedestal, 2.8 m to the turning ring: a concrete plinth, a steel column and the ring."""
    m = K.Mesh()
    m.merge(lathe_along([(0, 0), (0.95, 0), (0.95, 0.35), (0.8, 0.5), (0.8, 0.5)], 8, CONCRETE, "y"))
    m.merge(lathe_along([(0.8, 0.5), (0.55, 0.6), (0.5, 2.4), (0.62, 2.5), (0.62, 2.8), (0, 2.8)], 12,
                        OLIVE_DARK, "y"))
    # Bolted ribs up the column.
    for k in range(4):
        a = k * 90 + 45
        rib = K.Mesh()
        box(rib, (-0.04, 0.55, 0.45), (0.04, 1.6, 0.7), OLIVE)
        m.merge(rib.transformed(lambda p, a=a: K.rotate_y(p, a), lambda n, a=a: K.rotate_y(n, a)))
    box(m, (-0.2, 1.0, 0.49), (0.2, 1.5, 0.56), STEEL)  # the access hatch
    return m


def turret_housing():
    """The armoured housing round the turning point, a little longer than wide, with a sight on top;
    the barrels leave it at the front (+Z)."""
    m = K.Mesh()
    m.bevel_box("paint", (-0.7, -0.4, -0.75), (0.7, 0.45, 0.65), 0.12, top_taper=0.08,
                shade=lambda p, n: K.v_mul(OLIVE[:3], 0.75 + 0.3 * (0.5 + 0.5 * n[1])) + (1,))
    box(m, (-0.5, -0.45, -0.5), (0.5, -0.38, 0.5), STEEL)  # the turning ring under it
    box(m, (-0.45, -0.1, 0.64), (0.45, 0.25, 0.72), OLIVE_DARK)  # the mantlet the barrels pass
    box(m, (0.25, 0.45, -0.2), (0.5, 0.65, 0.2), OLIVE_DARK)  # the sight's box
    box(m, (0.3, 0.5, 0.2), (0.45, 0.6, 0.23), (0.05, 0.07, 0.09, 1))  # and its glass
    for s in (-1, 1):  # ammunition boxes on the sides
        x0, x1 = (0.7, 0.84) if s > 0 else (-0.84, -0.7)
        box(m, (x0, -0.25, -0.45), (x1, 0.15, 0.1), OLIVE_DARK)
    return m


def turret_barrels():
    """Twin barrels from the mantlet forward to 2.1 m, each with a cooling jacket and a flash hider."""
    m = K.Mesh()
    for x in (-0.18, 0.18):
        m.merge(rod(0.09, 0.6, 1.2, STEEL, at=(x, 0.08)))  # the jacket
        m.merge(rod(0.05, 1.2, 1.95, GUNMETAL, at=(x, 0.08)))
        m.merge(lathe_along([(0.05, 1.95), (0.075, 1.97), (0.075, 2.1), (0.04, 2.1), (0.04, 2.0)], 10,
                            GUNMETAL, "z", (x, 0.08, 0)))
    return m


# --- the roof cannon ----------------------------------------------------------------------------------

def cannon_mount():
    """The roof mount: a base plate, a turning ring and the cradle's cheeks either side of the barrel."""
    m = K.Mesh()
    m.bevel_box("paint", (-0.45, 0.0, -0.5), (0.45, 0.2, 0.5), 0.05,
                shade=lambda p, n: K.v_mul(OLIVE_DARK[:3], 0.8 + 0.25 * n[1]) + (1,))
    m.merge(lathe_along([(0.38, 0.2), (0.38, 0.28), (0, 0.28)], 16, STEEL, "y"))
    for s in (-1, 1):
        x0, x1 = (0.12, 0.2) if s > 0 else (-0.2, -0.12)
        box(m, (x0, 0.28, -0.25), (x1, 0.5, 0.2), OLIVE)
    box(m, (-0.2, 0.28, -0.45), (0.2, 0.42, -0.25), OLIVE)  # the breech guard
    return m


def cannon_barrel():
    """The barrel at its rest point: the breech behind, the tube forward to 1.75 m and a muzzle brake."""
    m = K.Mesh()
    y = 0.35
    box(m, (-0.11, y - 0.11, -0.4), (0.11, y + 0.11, 0.1), GUNMETAL)  # the breech block
    m.merge(lathe_along([(0, 0.1), (0.1, 0.1), (0.09, 0.5), (0.07, 0.55), (0.065, 1.55), (0, 1.55)], 12,
                        STEEL, "z", (0, y, 0)))
    m.merge(lathe_along([(0, 1.5), (0.1, 1.5), (0.1, 1.75), (0, 1.75)], 8, GUNMETAL, "z", (0, y, 0)))
    for s in (-1, 1):  # the brake's side ports
        x0, x1 = (0.1, 0.11) if s > 0 else (-0.11, -0.1)
        box(m, (x0, y - 0.04, 1.56), (x1, y + 0.04, 1.69), (0.03, 0.03, 0.03, 1))
    return m


# --- the missile rack and the missile ----------------------------------------------------------------

RACK_TUBES = [-0.45, -0.15, 0.15, 0.45]  # the launch points' x, at height 0.5, their mouths at z 0.8


def missile_rack():
    """A roof frame carrying four launch tubes whose mouths are the launch points."""
    m = K.Mesh()
    box(m, (-0.6, 0.0, -0.7), (0.6, 0.12, 0.7), OLIVE_DARK)  # the base frame
    for z in (-0.45, 0.45):
        box(m, (-0.08, 0.12, z - 0.06), (0.08, 0.35, z + 0.06), STEEL)  # the posts
    box(m, (-0.62, 0.32, -0.6), (0.62, 0.38, 0.6), OLIVE)  # the cradle the tubes rest on
    for x in RACK_TUBES:
        m.merge(lathe_along([(0.0, -0.6), (0.13, -0.6), (0.13, 0.78), (0.145, 0.8), (0.11, 0.8),
                             (0.11, 0.74), (0.0, 0.74)], 12, OLIVE, "z", (x, 0.5, 0)))
        box(m, (x - 0.14, 0.42, 0.1), (x + 0.14, 0.58, 0.2), OLIVE_DARK)  # a band round it
    return m


def missile():
    """The missile along +Z, 1.6 m: a white body with a red nose and four tail fins."""
    m = K.Mesh()
    m.merge(lathe_along([(0, -0.75), (0.08, -0.75), (0.08, 0.55), (0, 0.55)], 10, MISSILE_WHITE))
    m.merge(lathe_along([(0.08, 0.55), (0.07, 0.7), (0.04, 0.82), (0, 0.88)], 10, MISSILE_RED))
    m.merge(lathe_along([(0.0, -0.8), (0.05, -0.8), (0.07, -0.75), (0, -0.75)], 10, GUNMETAL))  # nozzle
    for k in range(4):
        fin = K.Mesh()
        box(fin, (-0.006, 0.07, -0.74), (0.006, 0.2, -0.5), MISSILE_RED)
        a = 45 + 90 * k
        m.merge(fin.transformed(lambda p, a=a: K.rotate_z(p, a), lambda n, a=a: K.rotate_z(n, a)))
    return m


def flame():
    """The motor's flame behind the nozzle, a cone pointing back (-Z), hot at its root."""
    m = K.Mesh()
    prof = [(0, -0.6), (0.06, -0.35), (0.09, -0.1), (0.07, 0), (0, 0)]
    m.lathe("paint", prof, 8, color=lambda i, j, p: FLAME_CORE if i >= 2 else FLAME)
    return m.transformed(lambda p: K.rotate_x(p, -90), lambda n: K.rotate_x(n, -90))


def tracer():
    """The bullet's glowing streak, 0.6 m long behind its head (the bullet flies along +Z)."""
    return lathe_along([(0, -0.6), (0.012, -0.45), (0.022, -0.05), (0.03, 0.0), (0, 0.04)], 6, TRACER)


# --- the seated soldier ---------------------------------------------------------------------------------
# Every part is made hanging from its joint (along -Y from the origin) or, for the hips and the spine,
# rising from it; the template turns each into the seated pose.

def pelvis():
    m = K.Mesh()
    m.bevel_box("paint", (-0.17, -0.08, -0.12), (0.17, 0.1, 0.12), 0.04,
                shade=lambda p, n: K.v_mul(UNIFORM[:3], 0.75 + 0.3 * n[1]) + (1,))
    box(m, (-0.17, 0.04, -0.125), (0.17, 0.08, 0.125), (0.15, 0.13, 0.1, 1))  # the belt
    return m


def torso():
    m = K.Mesh()
    m.bevel_box("paint", (-0.18, 0.0, -0.11), (0.18, 0.48, 0.11), 0.06, top_taper=0.02,
                shade=lambda p, n: K.v_mul(UNIFORM[:3], 0.75 + 0.3 * n[1]) + (1,))
    box(m, (-0.16, 0.12, 0.11), (0.16, 0.36, 0.15), OLIVE_DARK)  # the vest's front pouches
    box(m, (-0.06, 0.48, -0.05), (0.06, 0.54, 0.05), SKIN)  # the neck
    return m


def head():
    m = K.Mesh()
    m.merge(lathe_along([(0, 0.0), (0.06, 0.01), (0.1, 0.07), (0.11, 0.13), (0.09, 0.2), (0, 0.23)], 10, SKIN,
                        "y"))
    m.merge(lathe_along([(0.0, 0.14), (0.145, 0.14), (0.14, 0.18), (0.12, 0.24), (0.07, 0.28), (0, 0.29)],
                        12, HELMET, "y"))
    box(m, (-0.07, 0.1, 0.095), (0.07, 0.125, 0.1), (0.08, 0.06, 0.05, 1))  # brows in shadow
    return m


def limb(length, r0, r1, color, end=None, end_color=None):
    """A tapering limb hanging from its joint; `end` adds a hand or a boot at its far end."""
    m = lathe_along([(0, -length), (r1 * 0.7, -length), (r1, -length + 0.03), (r0, -0.05), (r0 * 0.8, -0.01),
                     (0, 0)], 8, color, "y")
    if end == "hand":
        box(m, (-0.035, -length - 0.1, -0.045), (0.035, -length, 0.045), end_color)
    elif end == "boot":
        box(m, (-0.06, -length - 0.08, -0.06), (0.06, -length, 0.2), end_color)
    return m


def soldier_models():
    return {
        "combat_soldier_hips": pelvis(), "combat_soldier_spine": torso(), "combat_soldier_head": head(),
        "combat_soldier_upper_arm": limb(0.28, 0.055, 0.045, UNIFORM),
        "combat_soldier_forearm": limb(0.25, 0.045, 0.035, UNIFORM, "hand", SKIN),
        "combat_soldier_thigh": limb(0.42, 0.085, 0.065, UNIFORM),
        "combat_soldier_shin": limb(0.42, 0.06, 0.05, UNIFORM, "boot", BOOT),
    }


def models():
    out = {"combat_turret_base": in_part(turret_base(), *TURRET_BASE_PART),
           "combat_turret_housing": in_part(turret_housing(), *TURRET_HOUSING_PART),
           "combat_turret_barrels": in_part(turret_barrels(), *TURRET_BARREL_PART), "combat_cannon_mount": cannon_mount(),
           "combat_cannon_barrel": cannon_barrel(), "combat_missile_rack": missile_rack(),
           "combat_missile": missile(), "combat_missile_flame": flame(), "combat_tracer": tracer()}
    out.update(soldier_models())
    return out


def main():
    out = content_json.out_dir(__doc__)
    for name, mesh in models().items():
        with open(content_json.path(out, "models/%s.glb" % name), "wb") as f:
            f.write(K.glb_bytes(mesh, MATERIALS, name))


if __name__ == "__main__":
    main()
