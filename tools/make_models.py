#!/usr/bin/env python3
"""Writes every model (content/models/*.glb) and the textures they use (content/textures/models/*.png).

The models are built by our own code (tools/model_kit.py: plain Python, a mesh builder and a glTF 2.0
writer), so a 2-core CI machine installs nothing for them and the check in tools/make_content.py can run
this on every ./test. A model that replaces a primitive on an existing object is made in that
primitive's space (a unit cube, the height-2 cylinder, the height-1 cone, the diameter-1 sphere), so the
object keeps its pose and the vehicles and scenery keep their colliders and their hierarchy. Colours that
must not take the renderer's tint (glass, lamps) are baked in, and such models come in one variant per
paint; tinted scenery (the pines, the shrubs) carries light and shade per vertex and takes its hue from
the renderer. Far scenery has a low level of detail beside it (<name>_far.glb).

Run it after changing a model and commit what it writes (tools/make_content.py runs every generator)."""
import math

import content_json
import model_kit as K

TEX = "../textures/models/"  # from content/models/


# --- textures -----------------------------------------------------------------------------------------

def tex_bark(x, y):
    n = K.fbm(x / 8.0, y / 32.0, 11, 4, period=16)
    ridge = abs(math.sin((x / 128.0 * 6 + 0.35 * K.fbm(x / 16.0, y / 16.0, 5, 3, period=8)) * math.pi))
    v = 0.35 + 0.45 * n * (0.55 + 0.45 * ridge)
    return (v * 1.0, v * 0.78, v * 0.58, 1)


def tex_birch(x, y):
    n = K.fbm(x / 16.0, y / 16.0, 21, 3, period=8)
    band = K.value_noise(x / 32.0, y / 6.0, 23, period=4)
    dark = band > 0.78 and n > 0.45
    v = 0.22 if dark else 0.78 + 0.18 * n
    return (v, v, v * 0.96, 1)


def tex_rock(x, y):
    n = K.fbm(x / 16.0, y / 16.0, 31, 5, period=8)
    crack = K.fbm(x / 8.0, y / 8.0, 37, 3, period=16)
    v = 0.55 + 0.4 * (n - 0.5) - (0.25 if abs(crack - 0.5) < 0.025 else 0)
    return (v, v * 0.98, v * 0.94, 1)


def tex_grass(x, y):
    """Blades on a clear background: tall, thin, leaning a little, darker at the root (v = 1 the top)."""
    u, v = x / 128.0, 1 - y / 128.0
    a = 0.0
    shade = 0.0
    for k in range(14):
        base = (k + 0.5) / 14 + (K.hash01(k, 1) - 0.5) * 0.05
        height = 0.55 + 0.45 * K.hash01(k, 2)
        lean = (K.hash01(k, 3) - 0.5) * 0.25
        width = 0.022 * (1 - v / height) + 0.003
        if v > height:
            continue
        centre = base + lean * (v / height) ** 2
        if abs(u - centre) < width:
            a = 1.0
            shade = max(shade, 0.55 + 0.45 * v / height + 0.1 * K.hash01(k, 4))
    # Clear texels keep a blade's colour, so filtering at a blade's edge never darkens it.
    g = min(1.0, shade) if a else 0.8
    return (g * 0.75, g, g * 0.45, a)


def tex_planks(x, y):
    plank = y // 16
    n = K.fbm(x / 32.0, y / 4.0 + plank * 3, 41, 3, period=4)
    v = 0.45 + 0.3 * n + 0.08 * (K.hash01(plank, 7) - 0.5)
    if y % 16 == 0:
        v *= 0.45
    return (v, v * 0.75, v * 0.5, 1)


def tex_rings(x, y):
    d = math.hypot(x - 31.5, y - 31.5) / 32
    if d > 1:
        return (0.32, 0.22, 0.14, 1)
    ring = 0.5 + 0.5 * math.sin(d * 40 + 2 * K.value_noise(x / 8.0, y / 8.0, 3))
    v = 0.55 + 0.2 * ring
    return (v, v * 0.8, v * 0.55, 1)


TEXTURES = {"bark": (128, tex_bark), "birch": (64, tex_birch), "rock": (128, tex_rock),
            "grass_blades": (128, tex_grass), "planks": (64, tex_planks), "log_end": (64, tex_rings)}


# --- vehicles -----------------------------------------------------------------------------------------

GLASS = (0.06, 0.08, 0.1, 1)
LAMP = (1.0, 0.96, 0.82, 1)
AMBER = (1.0, 0.55, 0.1, 1)
STEEL = (0.25, 0.25, 0.27, 1)
BLACK = (0.07, 0.07, 0.07, 1)
RUBBER = (0.085, 0.085, 0.09, 1)
RIM = (0.62, 0.62, 0.64, 1)
PAINTS = {"red": (0.7, 0.12, 0.1), "green": (0.2, 0.35, 0.15), "olive": (0.3, 0.4, 0.22),
          "orange": (0.85, 0.45, 0.05)}
M = {"paint": K.Material("paint"), "trim": K.Material("trim")}


def darker(c, k):
    return (c[0] * k, c[1] * k, c[2] * k, 1)


def paint_shade(paint):
    # A little dirt low on the body and light towards the top: detail the single colour lacked.
    def shade(p, n):
        k = 0.72 + 0.28 * min(1.0, max(0.0, p[1] + 0.5)) + 0.06 * n[1]
        return darker(paint, k)
    return shade


def cab(paint):
    m = K.Mesh()
    m.bevel_box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), 0.08, top_taper=0.03, shade=paint_shade(paint))
    e = 0.502
    # Side windows with a door seam below, the rear window, the dark glass behind the windscreen.
    for s in (-1, 1):
        x = s * e
        a, b, c, d = (x, 0.05, -0.3), (x, 0.4, -0.3), (x, 0.4, 0.4), (x, 0.05, 0.4)
        m.quad("trim", a, b, c, d, face=(s, 0, 0), color=GLASS)
        for z in (-0.33, 0.43):
            a, b, c, d = (x, -0.45, z - 0.006), (x, 0.42, z - 0.006), (x, 0.42, z + 0.006), (x, -0.45, z + 0.006)
            m.quad("trim", a, b, c, d, face=(s, 0, 0), color=darker(paint, 0.35))
        a, b, c, d = (x, -0.05, 0.26), (x, 0.0, 0.26), (x, 0.0, 0.36), (x, -0.05, 0.36)
        m.quad("trim", a, b, c, d, face=(s, 0, 0), color=BLACK)  # handle
    m.quad("trim", (0.38, 0.05, -e), (0.38, 0.4, -e), (-0.38, 0.4, -e), (-0.38, 0.05, -e), color=GLASS, face=(0, 0, -1))
    m.quad("trim", (-0.45, -0.05, e), (-0.45, 0.45, e), (0.45, 0.45, e), (0.45, -0.05, e), color=GLASS, face=(0, 0, 1))
    # Roof lamps.
    for x in (-0.3, -0.1, 0.1, 0.3):
        m.box("trim", (x - 0.04, 0.5, 0.38), (x + 0.04, 0.54, 0.46), color=AMBER)
    return m


def hood(paint, lamps="square"):
    m = K.Mesh()
    m.bevel_box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), 0.1, top_taper=0.04, shade=paint_shade(paint))
    e = 0.502
    # The grille: dark slats in the middle of the front, lamps either side.
    for k in range(7):
        y = -0.3 + k * 0.1
        m.quad("trim", (-0.28, y, e), (-0.28, y + 0.06, e), (0.28, y + 0.06, e), (0.28, y, e), color=BLACK, face=(0, 0, 1))
    for s in (-1, 1):
        cx = s * 0.39
        if lamps == "square":
            m.quad("trim", (cx - 0.08, 0.0, e), (cx - 0.08, 0.2, e), (cx + 0.08, 0.2, e), (cx + 0.08, 0.0, e),
                   color=LAMP, face=(0, 0, 1))
        else:
            n = 12
            for k in range(n):
                a0, a1 = 2 * math.pi * k / n, 2 * math.pi * (k + 1) / n
                m.tri("trim", (cx, 0.1, e), (cx + math.sin(a0) * 0.09, 0.1 + math.cos(a0) * 0.18, e),
                      (cx + math.sin(a1) * 0.09, 0.1 + math.cos(a1) * 0.18, e), color=LAMP, face=(0, 0, 1))
        m.quad("trim", (cx - 0.06, -0.3, e), (cx - 0.06, -0.2, e), (cx + 0.06, -0.2, e), (cx + 0.06, -0.3, e),
               color=AMBER, face=(0, 0, 1))
    # Vents on the sides.
    for s in (-1, 1):
        x = s * e
        for k in range(4):
            z = -0.3 + k * 0.12
            a, b, c, d = (x, -0.1, z), (x, 0.2, z), (x, 0.2, z + 0.05), (x, -0.1, z + 0.05)
            m.quad("trim", a, b, c, d, face=(s, 0, 0), color=darker(paint, 0.3))
    return m


def ladder_frame():
    m = K.Mesh()
    for x in (-0.5, 0.3):
        m.box("paint", (x, -0.5, -0.5), (x + 0.2, 0.5, 0.5), color=STEEL)
    for k in range(6):
        z = -0.48 + k * 0.19
        m.box("paint", (-0.3, -0.3, z), (0.3, 0.3, z + 0.03), color=darker(STEEL, 0.8))
    return m


def bed_floor():
    m = K.Mesh()
    m.box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), color=STEEL, skip=("+y",))
    planks = K.Material("planks", texture=TEX + "planks.png")
    M["planks"] = planks
    for k in range(8):
        x0, x1 = -0.5 + k / 8, -0.5 + (k + 1) / 8 - 0.004
        c = 0.85 + 0.15 * K.hash01(k, 9)
        m.quad("planks", (x0, 0.5, -0.5), (x0, 0.5, 0.5), (x1, 0.5, 0.5), (x1, 0.5, -0.5),
               uv=((k / 8, 0), (k / 8, 4), ((k + 1) / 8, 4), ((k + 1) / 8, 0)), color=(c, c, c, 1))
    return m


def bed_side(paint, along_z=True):
    """A side board: the painted panel with stakes standing out at intervals, a lip on top."""
    m = K.Mesh()
    m.box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), color=darker(paint, 0.95))
    for k in range(5 if along_z else 3):
        t = -0.45 + k * (0.9 / (4 if along_z else 2))
        if along_z:
            m.box("paint", (-0.7, -0.5, t - 0.012), (0.7, 0.5, t + 0.012), color=darker(paint, 0.6))
        else:
            m.box("paint", (t - 0.02, -0.5, -0.8), (t + 0.02, 0.5, 0.8), color=darker(paint, 0.6))
    for y in (-0.15, 0.2):
        if along_z:
            m.box("paint", (-0.55, y - 0.02, -0.5), (0.55, y + 0.02, 0.5), color=darker(paint, 0.5))
        else:
            m.box("paint", (-0.5, y - 0.02, -0.6), (0.5, y + 0.02, 0.6), color=darker(paint, 0.5))
    return m


def bumper():
    m = K.Mesh()
    m.bevel_box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), 0.15, shade=lambda p, n: darker(STEEL, 0.8 + 0.3 * n[1]))
    for s in (-1, 1):
        m.box("trim", (s * 0.42 - 0.04, -0.1, 0.5), (s * 0.42 + 0.04, 0.2, 0.52), color=AMBER)
    for x in (-0.2, 0.2):
        m.box("trim", (x - 0.03, -0.3, 0.5), (x + 0.03, 0.3, 0.58), color=BLACK)  # tow hooks
    return m


def tyre(lugs=22):
    """In the cylinder primitive's space (axis Y, radius 0.5, y from -1 to 1): a rounded carcass with
    chevron lugs across the tread."""
    m = K.Mesh()
    prof = [(0.27, -0.6), (0.27, -1.0), (0.4, -0.98), (0.45, -0.9), (0.47, -0.7), (0.47, 0.7), (0.45, 0.9),
            (0.4, 0.98), (0.27, 1.0), (0.27, 0.6)]
    m.lathe("rubber", prof, 36, color=lambda i, j, p: RUBBER)
    for k in range(lugs):
        for side in (-1, 1):
            a = 2 * math.pi * (k + (0.5 if side > 0 else 0)) / lugs
            y0, y1 = (0.08, 0.85) if side > 0 else (-0.85, -0.08)
            w = 0.055
            pts = []
            for yy, rr in ((y0, 0.5), (y1, 0.5), (y1, 0.455), (y0, 0.455)):
                twist = 0.12 * (yy if side > 0 else -yy)
                pts.append((a + twist, yy, rr))

            def at(aa, yy, rr):
                return (math.sin(aa) * rr, yy, math.cos(aa) * rr)
            outer = [at(pa - w, py, 0.5) for pa, py, _ in pts[:2]] + [at(pa + w, py, 0.5) for pa, py, _ in pts[1::-1]]
            inner = [at(pa - w, py, 0.455) for pa, py, _ in pts[:2]] + [at(pa + w, py, 0.455) for pa, py, _ in pts[1::-1]]
            col = darker(RUBBER, 1.15)
            m.quad("rubber", outer[3], outer[2], outer[1], outer[0], color=col)
            for i in range(4):
                j = (i + 1) % 4
                m.quad("rubber", inner[i], outer[i], outer[j], inner[j], color=RUBBER)
    M["rubber"] = K.Material("rubber")
    return m


def rim():
    """In the cylinder's space, 1.05 times the tyre's width: a dished wheel inside the tyre with a hub
    and six nuts on each face, so the wheel's turn shows."""
    m = K.Mesh()
    prof = [(0.0, -0.88), (0.16, -0.88), (0.22, -0.84), (0.34, -0.82), (0.44, -0.86), (0.5, -0.8),
            (0.5, 0.8), (0.44, 0.86), (0.34, 0.82), (0.22, 0.84), (0.16, 0.88), (0.0, 0.88)]
    m.lathe("paint", prof, 24, color=lambda i, j, p: darker(RIM, 0.8 + 0.25 * (abs(p[1]) > 0.85)))
    for s in (-1, 1):
        for k in range(6):
            a = 2 * math.pi * k / 6
            cx, cz = math.sin(a) * 0.26, math.cos(a) * 0.26
            y = s * 0.83
            m.box("paint", (cx - 0.03, min(y, y + s * 0.08), cz - 0.03), (cx + 0.03, max(y, y + s * 0.08), cz + 0.03),
                  color=darker(RIM, 0.45))
        for k in range(6):  # holes between the nuts read as dark slots
            a = 2 * math.pi * (k + 0.5) / 6
            cx, cz = math.sin(a) * 0.4, math.cos(a) * 0.4
            y = s * 0.845
            m.box("paint", (cx - 0.05, y - 0.01, cz - 0.05), (cx + 0.05, y + 0.01, cz + 0.05), color=BLACK)
    return m


def hub_caps():
    """The wheel's "Spoke" bar: only its two ends show, as small caps just outside the tyre's faces."""
    m = K.Mesh()
    for s in (-1, 1):
        x0, x1 = (0.44, 0.5) if s > 0 else (-0.5, -0.44)
        m.box("paint", (x0, -0.22, -0.5), (x1, 0.22, 0.5), color=darker(RIM, 0.9))
    return m


def tube(axis="y", color=BLACK, segments=10):
    """A round bar filling the unit cube along one axis."""
    m = K.Mesh()
    m.lathe("paint", [(0.0, -0.5), (0.5, -0.5), (0.5, 0.5), (0.0, 0.5)], segments, color=lambda i, j, p: color)
    if axis == "x":
        return m.transformed(lambda p: (p[1], p[0], p[2]), lambda n: (n[1], n[0], n[2])).flip()
    return m


def _flip(self):
    for name, (verts, idx) in self.parts.items():
        for i in range(0, len(idx), 3):
            idx[i + 1], idx[i + 2] = idx[i + 2], idx[i + 1]
    return self


K.Mesh.flip = _flip


def seat(color=(0.12, 0.1, 0.09)):
    m = K.Mesh()
    m.bevel_box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), 0.2, top_taper=0.05,
                shade=lambda p, n: darker(color, 0.85 + 0.3 * n[1]))
    for z in (-0.2, 0.1):
        m.box("paint", (-0.45, 0.49, z - 0.01), (0.45, 0.51, z + 0.01), color=darker(color, 0.5))
    return m


def tank(paint):
    m = K.Mesh()
    m.bevel_box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), 0.25, top_taper=0.08, shade=paint_shade(paint))
    m.lathe("paint", [(0.0, 0.5), (0.12, 0.5), (0.12, 0.58), (0.0, 0.58)], 10,
            color=lambda i, j, p: BLACK)  # the cap
    return m


def rack(paint):
    """A luggage rack: a rim of bars round a grid, on the unit cube's top half."""
    m = K.Mesh()
    m.box("paint", (-0.45, -0.5, -0.45), (0.45, 0.0, 0.45), color=darker(paint, 0.85))
    c = darker(STEEL, 0.6)
    for k in range(6):
        x = -0.45 + k * 0.18
        m.box("trim", (x - 0.02, 0.0, -0.5), (x + 0.02, 0.25, 0.5), color=c)
    for z in (-0.5, 0.46):
        m.box("trim", (-0.5, 0.25, z), (0.5, 0.5, z + 0.04), color=c)
    for x in (-0.5, 0.46):
        m.box("trim", (x, 0.25, -0.5), (x + 0.04, 0.5, 0.5), color=c)
    return m


def tub(paint):
    """The jeep's body tub: rounded, a dark open top, a rocker strip and door cut-outs."""
    m = K.Mesh()
    m.bevel_box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), 0.08, shade=paint_shade(paint))
    m.quad("trim", (-0.44, 0.502, -0.44), (-0.44, 0.502, 0.44), (0.44, 0.502, 0.44), (0.44, 0.502, -0.44),
           color=(0.1, 0.1, 0.09, 1))
    for s in (-1, 1):
        x = s * 0.502
        quads = [((x, -0.5, -0.5), (x, -0.35, -0.5), (x, -0.35, 0.5), (x, -0.5, 0.5), darker(paint, 0.35)),
                 ((x, -0.1, -0.05), (x, 0.5, -0.05), (x, 0.5, 0.25), (x, -0.1, 0.25), darker(paint, 0.55))]
        for a, b, c, d, col in quads:
            m.quad("trim", a, b, c, d, face=(s, 0, 0), color=col)
    for s in (-1, 1):
        m.box("trim", (s * 0.4 - 0.05, -0.1, -0.502), (s * 0.4 + 0.05, 0.05, -0.49), color=(0.8, 0.1, 0.05, 1))
    return m


def grille():
    m = K.Mesh()
    m.box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), color=(0.12, 0.12, 0.12, 1))
    e = 0.502
    for k in range(7):
        x = -0.27 + k * 0.09
        m.quad("trim", (x - 0.025, -0.35, e), (x - 0.025, 0.3, e), (x + 0.025, 0.3, e), (x + 0.025, -0.35, e),
               color=(0.02, 0.02, 0.02, 1), face=(0, 0, 1))
    for s in (-1, 1):
        cx, cy, n = s * 0.4, 0.0, 14
        for k in range(n):
            a0, a1 = 2 * math.pi * k / n, 2 * math.pi * (k + 1) / n
            m.tri("trim", (cx, cy, e), (cx + math.sin(a0) * 0.08, cy + math.cos(a0) * 0.2, e),
                  (cx + math.sin(a1) * 0.08, cy + math.cos(a1) * 0.2, e), color=LAMP, face=(0, 0, 1))
    return m


def wheel():
    """A whole wheel in the cylinder's space: the tyre round its rim, for bodies that have one object
    per wheel (the menu's showcase vehicles)."""
    m = tyre()
    m.merge(rim().transformed(lambda p: (p[0] * 0.55, p[1] * 1.05, p[2] * 0.55)))
    return m


def cargo_bed(paint, floor=STEEL):
    """A bed as one block (the unit cube): side boards with stakes round a planked floor low inside."""
    m = K.Mesh()
    m.box("paint", (-0.5, -0.5, -0.5), (0.5, -0.3, 0.5), color=floor)
    for k in range(8):
        x0, x1 = -0.46 + k * 0.115, -0.46 + (k + 1) * 0.115 - 0.004
        c = 0.85 + 0.15 * K.hash01(k, 9)
        m.quad("planks", (x0, -0.2, -0.46), (x0, -0.2, 0.46), (x1, -0.2, 0.46), (x1, -0.2, -0.46),
               uv=((0, 0), (0, 4), (0.125, 4), (0.125, 0)), color=(c, c, c, 1))
    wall = darker(paint, 0.95)
    for lo, hi in (((-0.5, -0.3, -0.5), (-0.46, 0.5, 0.5)), ((0.46, -0.3, -0.5), (0.5, 0.5, 0.5)),
                   ((-0.46, -0.3, -0.5), (0.46, 0.5, -0.46)), ((-0.46, -0.3, 0.46), (0.46, 0.5, 0.5))):
        m.box("paint", lo, hi, color=wall)
    for k in range(5):
        z = -0.45 + k * 0.225
        for x in (-0.51, 0.49):
            m.box("paint", (x, -0.3, z - 0.012), (x + 0.02, 0.5, z + 0.012), color=darker(paint, 0.6))
    return m


def soft_top(paint):
    """A canvas roof: strongly rounded, with seams across."""
    m = K.Mesh()
    m.bevel_box("paint", (-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), 0.3, top_taper=0.04, shade=paint_shade(paint))
    for z in (-0.25, 0.0, 0.25):
        m.box("trim", (-0.49, 0.47, z - 0.01), (0.49, 0.505, z + 0.01), color=darker(paint, 0.55))
    return m


def canopy(cloth):
    """A canvas canopy over a truck's bed, in the unit cube: an arched roof over its hoops, closed at the
    front, open at the back with the hoops showing."""
    m = K.Mesh()
    seg = 10

    def arch(t):
        # across the bed: the sides stand upright, then round over the top
        a = math.pi * t
        return (-0.5 * math.cos(a), -0.5 + 0.75 * min(1.0, math.sin(a) * 1.6) + 0.25 * math.sin(a))

    def at(i, j):
        x, y = arch(j / seg)
        z = -0.5 + i / 6
        return (x, y, z), (j / seg, i / 6 * 2)

    def colour(i, j, p):
        sag = 0.92 + 0.08 * math.cos(i * math.pi)  # the cloth sags between hoops
        return darker(cloth, sag * (0.8 + 0.2 * p[1] + 0.1))

    m.grid("cloth", 6, seg, at, color=colour)
    inner = K.Mesh()
    inner.grid("cloth", 6, seg, at, color=lambda i, j, p: darker(cloth, 0.45))
    # Seen from inside (through the open back) it is dark, lit from its own side.
    m.merge(inner.transformed(lambda p: p, lambda n: (-n[0], -n[1], -n[2])).flip())
    # The front wall, a fan under the arch.
    for j in range(seg):
        (x0, y0), (x1, y1) = arch(j / seg), arch((j + 1) / seg)
        m.tri("cloth", (0, -0.5, 0.5), (x0, y0, 0.5), (x1, y1, 0.5), color=darker(cloth, 0.8), face=(0, 0, 1))
        m.tri("cloth", (0, -0.5, 0.5), (x0, y0, 0.5), (x1, y1, 0.5), color=darker(cloth, 0.45), face=(0, 0, -1))
    for i in range(7):  # hoops
        z = -0.5 + i / 6
        for j in range(seg):
            (x0, y0), (x1, y1) = arch(j / seg), arch((j + 1) / seg)
            k = 0.985
            a, b = (x0 * k, y0 * k, z - 0.01), (x1 * k, y1 * k, z - 0.01)
            c, d = (x1 * k, y1 * k, z + 0.01), (x0 * k, y0 * k, z + 0.01)
            m.quad("trim", a, b, c, d, color=darker(STEEL, 0.7))  # both ways: a strip seen from either side
            m.quad("trim", d, c, b, a, color=darker(STEEL, 0.7))
    M["cloth"] = K.Material("cloth")
    return m


def exhaust_stack():
    """A vertical exhaust pipe in the unit cube, a heat shield round its middle and a bent outlet."""
    m = K.Mesh()
    m.lathe("paint", [(0.0, -0.5), (0.3, -0.5), (0.3, 0.42), (0.34, 0.45), (0.34, 0.5), (0.0, 0.5)], 10,
            color=lambda i, j, p: darker(STEEL, 0.9 if i < 3 else 0.3))
    m.lathe("paint", [(0.0, -0.2), (0.45, -0.2), (0.45, 0.25), (0.0, 0.25)], 10,
            color=lambda i, j, p: (0.55, 0.55, 0.57, 1))
    return m


def showcase_models():
    """One body per paint of the menu's showcase vehicles, by kind."""
    from make_menu_content import CARS
    out = {}
    for car in CARS:
        for p in car["children"]:
            mesh = p["components"][0].get("fields", {}).get("meshAsset")
            if not mesh:
                continue
            name = mesh["asset"][len("models/"):-len(".glb")]
            if name in out or not name.startswith("showcase_"):
                continue
            _, kind, hexa = name.split("_")
            colour = tuple(int(hexa[k:k + 2], 16) / 255 for k in (0, 2, 4))
            out[name] = {"cab": cab, "bed": cargo_bed, "tub": tub, "top": soft_top, "atv": tank}[kind](colour)
    return out


def vehicle_models():
    out = showcase_models()
    out["vehicle_wheel"] = wheel()
    for paint_name in ("red", "green"):  # the two trucks
        p = PAINTS[paint_name]
        out["vehicle_cab_" + paint_name] = cab(p)
        out["vehicle_hood_" + paint_name] = hood(p)
        out["vehicle_bed_side_" + paint_name] = bed_side(p)
        out["vehicle_bed_back_" + paint_name] = bed_side(p, along_z=False)
    out["vehicle_hood_olive"] = hood(PAINTS["olive"], "round")  # the jeep
    out["vehicle_tub_olive"] = tub(PAINTS["olive"])
    out["vehicle_tank_orange"] = tank(PAINTS["orange"])  # the ATV
    out["vehicle_rack_orange"] = rack(PAINTS["orange"])
    out["vehicle_canopy_canvas"] = canopy((0.42, 0.4, 0.3))
    out["vehicle_canopy_olive"] = canopy((0.3, 0.34, 0.2))
    out["vehicle_exhaust"] = exhaust_stack()
    out["vehicle_frame"] = ladder_frame()
    out["vehicle_bed"] = bed_floor()
    out["vehicle_bumper"] = bumper()
    out["vehicle_tyre"] = tyre()
    out["vehicle_rim"] = rim()
    out["vehicle_hub"] = hub_caps()
    out["vehicle_grille"] = grille()
    out["vehicle_seat"] = seat()
    out["vehicle_tube_y"] = tube("y")
    out["vehicle_tube_x"] = tube("x")
    out["vehicle_tube_steel"] = tube("y", color=STEEL)
    return out


# --- scenery ------------------------------------------------------------------------------------------

def crown_tiers(tiers, segments, seed, apex_sharp=True):
    """A conifer crown in the cone primitive's space (base radius 0.5 at y = -0.5, apex at y = 0.5):
    stacked drooping skirts of branches, each a star of jagged tips, dark inside and light at the tips.
    Vertex colours carry the light and shade; the renderer's colour gives the hue."""
    m = K.Mesh()
    for t in range(tiers):
        f = t / tiers
        y_top = -0.5 + (t + 1) / tiers * 0.95 + 0.05
        y_base = -0.5 + f * 0.95
        r_out = 0.5 * (1 - f) ** 0.9 + 0.05
        r_top = r_out * 0.18 if t < tiers - 1 or not apex_sharp else 0.0
        tips = 9 + (t % 2)

        def at(i, j, t=t, y_top=y_top, y_base=y_base, r_out=r_out, r_top=r_top, tips=tips):
            a = -2 * math.pi * j / segments
            jag = 0.78 + 0.22 * abs(math.cos(a * tips / 2 + t)) ** 0.6 + 0.06 * (K.hash01(j, t, seed) - 0.5)
            # rows from the inside out: tucked under, the drooping edge, the skirt's middle, the tier's top
            r = [r_out * 0.55, r_out * jag, r_out * 0.62 * jag, r_top][i]
            y = [y_base + (y_top - y_base) * 0.12, y_base - 0.02 * jag, y_base + (y_top - y_base) * 0.38, y_top][i]
            return (math.sin(a) * r, y, math.cos(a) * r), (j / segments, i / 3)

        def colour(i, j, p, t=t):
            light = [0.42, 1.0, 0.78, 0.55][i] * (0.85 + 0.3 * (t / max(tiers - 1, 1)))
            light *= 0.9 + 0.2 * K.hash01(j, t, seed + 1)
            return (light, light, light, 1)

        m.grid("leaves", 3, segments, at, closed_u=True, color=colour)
    return m


def trunk(bark="bark", flare=True, seed=1):
    """In the cylinder's space (y from -1 to 1, radius 0.5): a tapering trunk with a root flare."""
    m = K.Mesh()
    prof = []
    for k in range(9):
        y = -1 + k * 0.25
        r = 0.5 * (1 - 0.35 * (k / 8))
        if flare and k < 2:
            r *= 1.45 - 0.25 * k
        prof.append((r, y))
    prof = [(0.0, -1.0)] + prof + [(0.0, 1.0)]

    def colour(i, j, p):
        v = 0.75 + 0.25 * min(1.0, (p[1] + 1) / 1.2)  # darker at the foot
        return (v, v, v, 1)

    m.lathe(bark, prof, 12, uv_v=[y * 1.5 for _, y in prof], color=colour,
            twist=0.02 * seed)
    return m


def cone_far(segments=8):
    """A far crown: one plain cone with a shaded skirt, in the cone's space."""
    m = K.Mesh()
    prof = [(0.0, -0.45), (0.46, -0.5), (0.0, 0.5)]
    m.lathe("leaves", prof, segments, color=lambda i, j, p: (0.55 + 0.45 * (i == 1),) * 3 + (1,))
    return m


def trunk_far():
    m = K.Mesh()
    m.lathe("bark", [(0.0, -1.0), (0.5, -1.0), (0.33, 1.0), (0.0, 1.0)], 5,
            color=lambda i, j, p: (0.8, 0.8, 0.8, 1))
    return m


def lumpy_sphere(seed, rows=8, cols=12, rough=0.18, lump=3.0, squash=1.0, color=None):
    """A rough ball of radius about 0.5: rocks (faceted) and leafy blobs."""
    def radius(a, b):
        n = K.fbm(a * lump, b * lump, seed, 3)
        return 0.5 * (1 - rough + rough * 2 * n)

    def at(i, j):
        th = math.pi * i / rows
        ph = -2 * math.pi * j / cols
        r = radius(math.sin(th) * math.cos(ph) + 2, math.sin(th) * math.sin(ph) + math.cos(th) + 2)
        # the poles' rows close on one point
        return ((math.sin(th) * math.sin(ph) * r, -math.cos(th) * r * squash, math.sin(th) * math.cos(ph) * r),
                (j / cols * 2, i / rows))

    m = K.Mesh()
    m.grid("surface", rows, cols, at, closed_u=True, color=color)
    return m


def faceted(mesh):
    """The same triangles with flat normals: what makes a rock read as broken stone."""
    out = K.Mesh()
    for name, (verts, idx) in mesh.parts.items():
        for i in range(0, len(idx), 3):
            a, b, c = (verts[idx[i + k]] for k in range(3))
            out.tri(name, a[0], b[0], c[0], uv=(a[2], b[2], c[2]), color=a[3])
    return out


def rock(seed, fragment=False):
    def colour(i, j, p):
        up = max(0.0, p[1] * 2)
        moss = 0.0 if fragment else max(0.0, up - 0.4) * 0.9
        v = 0.8 + 0.2 * K.hash01(i, j, seed)
        return (v * (1 - moss * 0.45), v * (1 - moss * 0.1), v * (1 - moss * 0.6), 1)

    rows, cols = (5, 7) if fragment else (7, 11)
    return faceted(lumpy_sphere(seed, rows, cols, rough=0.28 if fragment else 0.2, lump=1.6, color=colour))


def rock_far(seed):
    return faceted(lumpy_sphere(seed, 4, 6, rough=0.2, lump=1.6, color=lambda i, j, p: (0.85, 0.85, 0.85, 1)))


def bush(seed):
    """Three leafy blobs in the unit sphere's space, shaded darker low and inside."""
    m = K.Mesh()
    blobs = [((0, -0.1, 0), 0.66), ((0.22, 0.0, 0.12), 0.5), ((-0.18, 0.04, -0.12), 0.5)]
    for k, (c, s) in enumerate(blobs):
        def colour(i, j, p, k=k):
            v = 0.5 + 0.5 * min(1.0, max(0.0, (i / 5) ** 0.8)) + 0.1 * K.hash01(i, j, k, seed)
            return (v, v, v, 1)

        b = lumpy_sphere(seed * 10 + k, 5, 8, rough=0.3, lump=4.0, color=colour)
        b = b.transformed(lambda p, c=c, s=s: (c[0] + p[0] * s, c[1] + p[1] * s * 0.8, c[2] + p[2] * s))
        m.merge(b)
    return m


def grass_tuft():
    """Two crossed blade cards in the quad's space (1 × 1, centred): alpha-tested, seen from both sides."""
    m = K.Mesh()
    for k in range(2):
        a = k * 90 + 30
        p = [K.rotate_y(v, a) for v in ((-0.5, -0.5, 0), (-0.5, 0.5, 0), (0.5, 0.5, 0), (0.5, -0.5, 0))]
        uv = ((0, 0), (0, 1), (1, 1), (1, 0))
        root, tip = (0.8, 0.8, 0.8, 1), (1, 1, 1, 1)
        # Both sides as faces of their own: a double-sided surface would light its back from below.
        m.quad("blades", *p, uv=uv, color=(root, tip, tip, root))
        m.quad("blades", p[3], p[2], p[1], p[0], uv=uv[::-1], color=(root, tip, tip, root))
    # Lit as the ground they stand on, whichever way the cards turn.
    verts, idx = m.parts["blades"]
    m.parts["blades"] = ([(p, (0, 1, 0), t, c) for p, _, t, c in verts], idx)
    return m


def log_mesh(broken=False):
    """A log along Z, 1 m long and 1 m across at unit scale (the collider's box), bark round end rings."""
    m = K.Mesh()
    prof = [(0.47 + 0.03 * (k % 2), -0.5 + k * 0.125) for k in range(9)]
    side = m.__class__()
    side.lathe("bark", prof, 12, uv_v=[y * 2 for _, y in prof], color=lambda i, j, p: (0.85, 0.85, 0.85, 1))
    side = side.transformed(lambda p: (p[0], p[2], p[1]), lambda n: (n[0], n[2], n[1])).flip()
    m.merge(side)
    for s in (-1, 1):
        n = 12
        for k in range(n):
            a0, a1 = -2 * math.pi * k / n, -2 * math.pi * (k + 1) / n
            r0 = prof[0 if s < 0 else -1][0]
            if broken and s > 0:
                r0 *= 0.9
            p0 = (math.sin(a0) * r0, math.cos(a0) * r0, s * 0.5)
            p1 = (math.sin(a1) * r0, math.cos(a1) * r0, s * 0.5)
            c = (0, 0, s * 0.5 + (s * 0.08 * K.hash01(k, 5) if broken and s > 0 else 0))
            uv = lambda p: (0.5 + p[0], 0.5 + p[1])
            if s > 0:
                m.tri("rings", c, p0, p1, uv=(uv(c), uv(p0), uv(p1)))
            else:
                m.tri("rings", c, p1, p0, uv=(uv(c), uv(p1), uv(p0)))
    return m


def birch_crown(seed):
    """A round leafy crown (in the sphere's space) of a broadleaf tree."""
    return bush(seed)


def scenery_models():
    out = {}
    for k, seed in enumerate((3, 5, 8)):
        out["pine_crown_lower_%d" % k] = crown_tiers(4, 24, seed)
        out["pine_crown_upper_%d" % k] = crown_tiers(3, 18, seed + 1)
    out["pine_crown_far"] = cone_far()
    out["pine_trunk"] = trunk()
    out["pine_trunk_far"] = trunk_far()
    out["fir_crown"] = crown_tiers(6, 24, 13)
    out["birch_trunk"] = trunk("birch_bark", flare=False, seed=2)
    out["birch_crown"] = birch_crown(17)
    for k, seed in enumerate((41, 43)):
        out["rock_%d" % k] = rock(seed)
        out["rock_%d_far" % k] = rock_far(seed)
    for k, seed in enumerate((51, 52, 53)):
        out["rock_fragment_%d" % k] = rock(seed, fragment=True)
    for k, seed in enumerate((61, 62, 63)):
        out["bush_%d" % k] = bush(seed)
    out["bush_far"] = lumpy_sphere(69, 4, 6, rough=0.2, lump=2.0, color=lambda i, j, p: (0.75, 0.75, 0.75, 1))
    out["grass_tuft"] = grass_tuft()
    out["log"] = log_mesh()
    out["log_broken"] = log_mesh(broken=True)
    return out


MATERIALS = {
    "paint": K.Material("paint"), "trim": K.Material("trim"), "rubber": K.Material("rubber"),
    "cloth": K.Material("cloth"),
    "planks": K.Material("planks", texture=TEX + "planks.png"),
    "leaves": K.Material("leaves"), "surface": K.Material("surface"),
    "bark": K.Material("bark", texture=TEX + "bark.png"),
    "birch_bark": K.Material("birch_bark", texture=TEX + "birch.png"),
    "rings": K.Material("rings", texture=TEX + "log_end.png", clamp=True),
    "blades": K.Material("blades", texture=TEX + "grass_blades.png", alpha="MASK", cutoff=0.5, clamp=True),
}
# Rocks carry the rock texture on their surface.
ROCK_MATERIALS = dict(MATERIALS, surface=K.Material("rock", texture=TEX + "rock.png"))


def main():
    out = content_json.out_dir(__doc__)
    for name, (size, fn) in TEXTURES.items():
        with open(content_json.path(out, "textures/models/%s.png" % name), "wb") as f:
            f.write(K.png_bytes(size, size, fn))
    for name, mesh in list(vehicle_models().items()) + list(scenery_models().items()):
        mats = ROCK_MATERIALS if name.startswith("rock") else MATERIALS
        with open(content_json.path(out, "models/%s.glb" % name), "wb") as f:
            f.write(K.glb_bytes(mesh, mats, name))


if __name__ == "__main__":
    main()
