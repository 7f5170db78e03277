#!/usr/bin/env python3
"""Writes the main-menu scene with its level-card templates, the in-level canvas template and the
menu's and the canvas's icons under content/ (tools/make_content.py runs every generator)."""
import math
import struct
import zlib

import content_json

# ---------------------------------------------------------------- icons (RGBA PNG, drawn per pixel)


def png(path, w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(pixel(x + 0.5, y + 0.5)) for x in range(w))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def cover(d):  # signed distance (negative inside) to a one-pixel soft edge
    return max(0.0, min(1.0, 0.5 - d))


def rounded_box(x, y, cx, cy, hw, hh, r):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def over(dst, src):
    a = src[3] / 255.0
    out_a = a + dst[3] / 255.0 * (1 - a)
    if out_a == 0:
        return (0, 0, 0, 0)
    c = [(src[i] * a + dst[i] * dst[3] / 255.0 * (1 - a)) / out_a for i in range(3)]
    return tuple(int(round(v)) for v in c) + (int(round(out_a * 255)),)


def lock_pixel(x, y, size=128):
    s = size / 128.0
    x, y = x / s, y / s
    px = (0, 0, 0, 0)
    back = cover(rounded_box(x, y, 64, 64, 64, 64, 14))
    px = over(px, (8, 8, 10, int(170 * back)))
    ring = abs(math.hypot(x - 64, y - 56) - 17) - 5
    if y > 56:
        ring = max(ring, 0) if abs(x - 64) > 12 and abs(x - 64) < 22 else 9
    px = over(px, (236, 236, 230, int(255 * cover(ring))))
    body = cover(rounded_box(x, y, 64, 76, 26, 20, 5))
    px = over(px, (242, 160, 40, int(255 * body)))
    hole = cover(min(math.hypot(x - 64, y - 72) - 5, rounded_box(x, y, 64, 80, 2.5, 8, 1)))
    px = over(px, (60, 36, 8, int(255 * hole * body)))
    return px


def trophy_pixel(x, y):
    gold = (244, 186, 48)
    cup = rounded_box(x, y, 32, 22, 16, 14, 10) if y > 10 else rounded_box(x, y, 32, 14, 16, 6, 1)
    cup = min(cup, rounded_box(x, y, 32, 14, 16, 6, 1))
    handles = abs(math.hypot(abs(x - 32) - 16, y - 20) - 7) - 2.5
    stem = rounded_box(x, y, 32, 42, 4, 6, 1)
    base = rounded_box(x, y, 32, 52, 13, 4, 2)
    d = min(cup, handles, stem, base)
    shine = cover(rounded_box(x, y, 25, 20, 3, 8, 3))
    px = over((0, 0, 0, 0), gold + (int(255 * cover(d)),))
    return over(px, (255, 240, 180, int(150 * shine * cover(d))))


# ---------------------------------------------------------------- scene helpers


def rect(amin=(0.5, 0.5), amax=None, size=(100, 100), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(amin), "anchorMax": list(amax or amin),
                                                 "pivot": list(pivot), "sizeDelta": list(size)}}


def image(color, **extra):
    f = {"color": list(color)}
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(t, size, color=(1, 1, 1, 1), bold=False, align="MiddleCenter", **extra):
    f = {"text": t, "fontSize": size, "color": list(color), "alignment": align}
    if bold:
        f["fontStyle"] = "Bold"
    f.update(extra)
    return {"type": "Text", "fields": f}


def shadow(d=2, a=0.7):
    return {"type": "Shadow", "fields": {"effectColor": [0, 0, 0, a], "effectDistance": [d, -d]}}


def button(messages, args=None, target="menu"):
    f = {"onClickTargets": [{"ref": target}] * len(messages), "onClickMessages": messages}
    if args:
        f["onClickArguments"] = args
    return {"type": "Button", "fields": f}


def obj(name, pos=(0, 0), comps=(), children=(), active=True, **extra):
    o = {"name": name}
    if pos != (0, 0):
        o["position"] = [pos[0], pos[1], 0]
    if not active:
        o["active"] = False
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    o.update(extra)
    return o


ORANGE = (0.95, 0.55, 0.1, 1)
PANEL = (0.09, 0.085, 0.08, 0.94)
CREAM = (1, 0.97, 0.9, 1)


def label_button(name, label, messages, args=None, pos=(0, 0), size=(240, 64), color=ORANGE,
                 amin=(0.5, 0.5), font=26, label_name=None, target="menu", label_color=(0.08, 0.06, 0.04, 1)):
    lab = obj(label_name or (name + " Label"), comps=[rect((0, 0), (1, 1), (0, 0)),
                                                       text(label, font, label_color, bold=True)])
    return obj(name, pos, [rect(amin, size=size), image(color), button(messages, args, target)], [lab])


# ---------------------------------------------------------------- the career list

SCENES = [(2, "Tutorial", 1, (0.36, 0.55, 0.28)), (3, "Forest", 9, (0.18, 0.4, 0.2)),
          (4, "River", 10, (0.2, 0.42, 0.62)), (5, "Military", 10, (0.4, 0.42, 0.24)),
          (6, "Mountain", 10, (0.5, 0.5, 0.54))]
CAREER = [(scene, state, name, col) for scene, name, n, col in SCENES for state in range(n)]
REQS = [0] + [scene * 10 + state for scene, state, _, _ in CAREER[:-1]]
PAGE_TITLES = ["TUTORIAL  ·  FOREST", "RIVER", "MILITARY", "MOUNTAIN"]


def card_body(k, number, scene, state, name, col):
    """A level card as an inline object, without its entry."""
    x = -456 + (k % 5) * 228
    y = 120 - (k // 5) * 250
    dark = tuple(c * 0.45 for c in col) + (1,)
    caption = name if name == "Tutorial" else "%s %d" % (name, state + 1)
    return obj("Card %d%d" % (scene, state), (x, y), [rect(size=(210, 230)), image(dark)], [
        obj("Sky", (0, 45), [rect(size=(198, 128)), image((0.55, 0.68, 0.82, 1))]),
        obj("Hill", (0, 20), [rect(size=(198, 78)), image(tuple(col) + (1,))]),
        obj("Road", (30, 0), [rect(size=(36, 38)), image((0.55, 0.42, 0.28, 1))]),
        obj("Number", (0, 50), [rect(size=(200, 80)), text(str(number), 56, CREAM, True), shadow(3)]),
        obj("Caption", (0, -82), [rect(size=(210, 44)), text(caption.upper(), 22, CREAM, True)]),
    ])


def entry_body(scene, state):
    """The card's lock image and button, the object the career list refers to."""
    return {"name": "Entry", "components": [
        rect((0, 0), (1, 1), (0, 0)), image((1, 1, 1, 1), sprite={"asset": "textures/ui/lock.png"}),
        button(["SetState", "SetLevel"], [str(state), str(scene)])]}


def as_template(name, o):
    t = {k: v for k, v in o.items() if k != "position"}
    t["name"] = name
    return t


# Every card is an instance of the first one's body; the entry is a template of its own so that each
# instance can carry the id the career list names. Its button's target lies outside the template.
LEVEL_CARD = as_template("LevelCard", card_body(0, 1, *CAREER[0]))
LEVEL_ENTRY = as_template("LevelEntry", entry_body(*CAREER[0][:2]))
del LEVEL_ENTRY["components"][2]["fields"]["onClickTargets"]
LEVEL_IDS = []


def card(k, scene, state, name, col):
    eid = "entry%d%d" % (scene, state)
    LEVEL_IDS.append(eid)
    entry = content_json.instance("LevelEntry", LEVEL_ENTRY, dict(entry_body(scene, state), id=eid))
    return content_json.instance("LevelCard", LEVEL_CARD, card_body(k, len(LEVEL_IDS), scene, state, name, col),
                                 children=[entry])


def pages():
    out = []
    for p in range(4):
        cards = [card(k, *CAREER[p * 10 + k]) for k in range(10)]
        head = obj("Series", (0, 275), [rect(size=(900, 50)), text(PAGE_TITLES[p], 30, ORANGE, True)])
        dots = obj("Dots", (0, -300), [rect(size=(200, 30)),
                                       text("   ".join("•" if i == p else "·" for i in range(4)), 40, CREAM)])
        out.append(obj("Page%d" % (p + 1), comps=[rect((0, 0), (1, 1), (0, 0))], children=[head] + cards + [dots],
                       active=p == 0))
    return out


# Every screen is laid out in at least 1520 x 700 canvas units (the canvas rule, held back on very wide
# screens); the title band takes the top 165, so the menu's panels hang below it and fit the 535 left.
BAND = 165
BELOW_BAND = 172


def hang_below_band(o, height, scale):
    """Anchors a panel's top just under the title band; ScaleToFit grows it into the room the screen
    leaves below (up to its full size), from `scale`, what fits a 700-unit-high screen."""
    assert height * scale <= 700 - BELOW_BAND - 8, o["name"]
    comps = o["components"]
    comps[0]["fields"].update({"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1]})
    comps.append({"type": "ScaleToFit", "fields": {"top": BELOW_BAND, "bottom": 8, "sides": 10}})
    o["position"] = [0, -BELOW_BAND, 0]
    o["scale"] = [scale, scale, 1]
    return o


def level_panel():
    # The level list fills the screen under the title band: no top banner over it while it is open.
    return hang_below_band(obj("LevelPanel", comps=[rect(size=(1300, 680)), image(PANEL), {"type": "HideBanner"}],
                               active=False,
                               children=pages() + [
        obj("Title", (0, 318), [rect(size=(600, 50)), text("SELECT LEVEL", 36, CREAM, True), shadow(3)]),
        label_button("Previous", "<", ["PanoElements"], ["-1"], (-617, 0), (50, 200), font=44),
        label_button("Next", ">", ["PanoElements"], ["1"], (617, 0), (50, 200), font=44),
        label_button("Close", "×", ["OnOff"], None, (610, 300), (56, 56), (0.75, 0.2, 0.15, 1), font=36,
                     label_color=CREAM),
    ]), 680, 0.76)


# ---------------------------------------------------------------- the main screen


# The main screen's buttons stand in a column at the bottom left, leaving the rest of the screen to the
# showcase vehicle (ShowcaseCamera frames it beside the column, or above it on a portrait screen).
COLUMN_X, COLUMN_W = 250, 420


def tile(name, title, sub, messages, y, color, title_name=None, args=None):
    return obj(name, (COLUMN_X, y), [rect((0, 0), size=(COLUMN_W, 92)), image((0.08, 0.075, 0.07, 0.88)),
                                     button(messages, args)], [
        obj("Stripe", (-COLUMN_W / 2 + 4, 0), [rect(size=(8, 92)), image(color)]),
        obj(title_name or "Title", (8, 14), [rect(size=(380, 44)), text(title, 30, CREAM, True), shadow(2)]),
        obj("Sub", (8, -24), [rect(size=(380, 30)), text(sub, 18, (0.85, 0.8, 0.7, 1))]),
    ])


def icons():
    small = lambda name, label, msg, x, target="menu": label_button(  # noqa: E731
        name, label, [msg], None, (x, 50), (210, 54), (0.08, 0.075, 0.07, 0.85), (1, 0), 20, target=target,
        label_color=CREAM)
    return obj("PauseMenuIcons", comps=[rect((0, 0), (1, 1), (0, 0))], children=[
        # The resume control heads the column, so a new player, whose menu removes it, sees no gap.
        label_button("Play", "Play", ["OnOff"], None, (COLUMN_X, 408), (COLUMN_W, 76), amin=(0, 0), font=38,
                     label_name="ChangeThis2"),
        tile("Career", "Career", "40 missions, 5 regions", ["OnOff"], 310, ORANGE, "ChangeThis1"),
        label_button("Resumer", "Continue career  »", ["ResumeCareer"], None, (COLUMN_X, 486), (COLUMN_W, 60),
                     (0.3, 0.72, 0.3, 1), amin=(0, 0), font=28),
        tile("FreeMode", "Free Mode", "drive anywhere", ["OnOffFreeList"], 208, (0.25, 0.55, 0.9, 1)),
        tile("Trophies", "Trophies", "your records", ["TropOnOff"], 106, (0.95, 0.78, 0.2, 1)),
        small("Facebook", "FACEBOOK", "FaceBook", -820),
        small("MoreGames", "MORE GAMES", "Games", -590),
        small("Options", "OPTIONS", "OptionsOnOff", -360, "canvas"),
        small("Quit", "QUIT", "QuitGame", -130),
    ])


def free_panel():
    return obj("FreePanel", (0, 130), [rect((0.5, 0), size=(1160, 170)), image(PANEL)], active=False, children=[
        obj("Stripe", (0, 81), [rect(size=(1160, 8)), image((0.25, 0.55, 0.9, 1))]),
        obj("Title", (-400, 30), [rect(size=(320, 50)), text("FREE MODE", 34, CREAM, True), shadow(2)]),
        obj("Hint", (-400, -25), [rect(size=(320, 40)), text("no mission, no clock", 20, (0.85, 0.8, 0.7, 1))]),
        label_button("Back", "BACK", ["OnOffFreeList"], None, (-120, 0), (170, 64), (0.3, 0.3, 0.3, 1),
                     label_color=CREAM),
        label_button("NextCar", "NEXT VEHICLE »", ["FreeList"], None, (110, 0), (250, 64)),
        obj("FreeIcons", (400, 0), [rect(size=(300, 110))], [
            label_button("Drive", "DRIVE", ["OpenFreeLevel"], None, (0, 0), (280, 84), (0.3, 0.75, 0.3, 1),
                         font=34),
            obj("Locked", comps=[rect(size=(300, 100))], active=False, children=[
                obj("LockIcon", (-105, 0), [rect(size=(80, 80)), image((1, 1, 1, 1),
                                                                       sprite={"asset": "textures/ui/lock.png"})]),
                obj("LockText", (40, 0), [rect(size=(200, 80)),
                                          text("Finish more\nlevels to unlock", 20, CREAM, align="MiddleLeft")]),
            ]),
        ]),
    ])


TROPHIES = [("First Steps", "Finish the tutorial"), ("Forest Ranger", "Finish every forest mission"),
            ("River Crosser", "Finish every river mission"), ("Veteran", "Finish every military mission"),
            ("Mountain King", "Finish the whole career")]


def trophy_panel():
    rows = []
    for i, (name, what) in enumerate(TROPHIES):
        y = 150 - i * 80
        rows.append(obj("Trophy %d" % (i + 1), (0, y), [rect(size=(760, 70)), image((1, 1, 1, 0.06))], [
            obj("Cup", (-335, 0), [rect(size=(56, 56)), image((1, 1, 1, 1),
                                                               sprite={"asset": "textures/ui/trophy.png"})]),
            obj("Name", (-90, 12), [rect(size=(420, 34)), text(name, 26, CREAM, True, "MiddleLeft")]),
            obj("What", (-90, -16), [rect(size=(420, 28)), text(what, 19, (0.8, 0.75, 0.65, 1), align="MiddleLeft")]),
        ]))
    # The records show a native (medium-rectangle) ad in place of the top banner.
    return hang_below_band(obj("TrophyPanel", comps=[rect(size=(860, 600)), image(PANEL),
                                                     {"type": "NativeAdsController"}], active=False, children=[
        obj("Title", (0, 250), [rect(size=(600, 60)), text("TROPHIES", 38, CREAM, True), shadow(3)]),
        *rows,
        label_button("Leaderboard", "LEADERBOARD", ["OpenLeader"], ["offroad_career"], (0, -250), (300, 60)),
        label_button("Close", "×", ["TropOnOff"], None, (400, 270), (56, 56), (0.75, 0.2, 0.15, 1), font=36,
                     label_color=CREAM),
    ]), 600, 0.86)


# ---------------------------------------------------------------- the showcase vehicles (3D)


def part(name, pos, scale, color, prim=None, rot=None, model=None, tint=False):
    """A body part; with `model` (content/models/<model>.glb, tools/make_models.py, made in the
    primitive's space) the model is drawn in its own colours, white on the renderer, or with `tint`
    in `color` over its own light and shade."""
    fields = {"primitive": prim} if prim else {}
    if model:
        fields["meshAsset"] = {"asset": "models/%s.glb" % model}
    o = {"name": name, "position": list(pos), "scale": list(scale), "components": [
        {"type": "MeshFilter", "fields": fields} if fields else {"type": "MeshFilter"},
        {"type": "MeshRenderer", "fields": {"color": [1, 1, 1] if model and not tint else list(color)}}]}
    if rot:
        o["rotation"] = list(rot)
    return o


def paint(kind, color):
    # The model of a kind in one paint; tools/make_models.py reads the paint back from the name.
    return "showcase_%s_%02x%02x%02x" % ((kind,) + tuple(round(c * 255) for c in color))


def wheels(xs, zs, y, d, w):
    out = []
    for x in xs:
        for z in zs:
            out.append(part("Wheel", (x, y, z), (d, w, d), (0.08, 0.08, 0.08), "Cylinder", (0, 0, 90),
                            model="vehicle_wheel"))
    return out


def truck(name, cab, bed, long=False):
    l = 7.2 if long else 6
    parts = [part("Chassis", (0, 0.9, 0), (2.2, 0.35, l), (0.16, 0.16, 0.17), model="vehicle_frame"),
             part("Cab", (0, 2.0, l / 2 - 1.2), (2.3, 1.9, 1.9), cab, model=paint("cab", cab)),
             part("Windscreen", (0, 2.4, l / 2 - 0.24), (2.0, 0.8, 0.05), (0.35, 0.5, 0.6)),
             part("Bed", (0, 1.6, -1.3 - (0.6 if long else 0)), (2.3, 1.0, 3.6 + (1.2 if long else 0)), bed,
                  model=paint("bed", bed))]
    zs = (2.0, -2.0, -3.2) if long else (2.0, -2.0)
    return {"name": name, "active": False, "children": parts + wheels((1.25, -1.25), zs, 0.6, 1.2, 0.25)}


def jeep(name, body):
    roof = tuple(c * 0.8 for c in body)
    parts = [part("Body", (0, 1.1, 0), (1.9, 0.8, 4.0), body, model=paint("tub", body)),
             part("Roof", (0, 1.85, -0.4), (1.8, 0.7, 2.2), roof, model=paint("top", roof)),
             part("Windscreen", (0, 1.85, 0.72), (1.7, 0.6, 0.05), (0.35, 0.5, 0.6)),
             part("Spare", (0, 1.2, -2.1), (0.9, 0.25, 0.9), (0.08, 0.08, 0.08), "Cylinder", (90, 0, 0),
                  model="vehicle_wheel")]
    return {"name": name, "active": False, "children": parts + wheels((1.05, -1.05), (1.35, -1.35), 0.55, 1.1, 0.35)}


def atv(name, body):
    parts = [part("Body", (0, 0.95, 0), (1.1, 0.45, 1.9), body, model=paint("atv", body)),
             part("Seat", (0, 1.25, -0.35), (0.6, 0.2, 0.8), (0.1, 0.1, 0.1), model="vehicle_seat"),
             part("Bars", (0, 1.4, 0.6), (1.1, 0.08, 0.08), (0.2, 0.2, 0.2), model="vehicle_tube_x")]
    return {"name": name, "active": False, "children": parts + wheels((0.75, -0.75), (0.7, -0.7), 0.45, 0.9, 0.4)}


CARS = [jeep("Jeep", (0.75, 0.2, 0.15)), atv("ATV", (0.2, 0.55, 0.25)), truck("Farm Truck", (0.2, 0.4, 0.7), (0.4, 0.3, 0.2)),
        truck("Logger", (0.85, 0.42, 0.08), (0.3, 0.32, 0.22)), jeep("Ranger", (0.25, 0.35, 0.2)),
        truck("Tipper", (0.9, 0.75, 0.1), (0.5, 0.45, 0.35)), truck("Hauler", (0.6, 0.6, 0.62), (0.2, 0.2, 0.22), True),
        jeep("Scout", (0.35, 0.37, 0.22)), truck("Army Truck", (0.3, 0.33, 0.2), (0.28, 0.3, 0.18), True),
        atv("Raider", (0.3, 0.32, 0.2)), truck("Titan", (0.1, 0.1, 0.1), (0.6, 0.2, 0.1), True)]
# The vehicle each showcase entry drives: its index in the vehicle container of its free-mode level
# (entries 0-2 drive in build index 2, 3-6 in 3, 7-10 in 4), picked to match the showcase's kind.
FREE_LIST = [1, 2, 0, 0, 2, 0, 1, 10, 11, 12, 11]
FREE_REQ = [0, 20, 33, 38, 42, 45, 49, 52, 55, 59, 65]


def backdrop():
    col = lambda r, g, b: [r, g, b]  # noqa: E731
    trees = [part("Tree", (x, h / 2, z), (h * 0.45, h, h * 0.45), (0.23, 0.44, 0.2), "Cone",
                  model="pine_crown_lower_%d" % (k % 3), tint=True)
             for k, (x, z, h) in enumerate([(14, -8, 5), (19, -12, 6), (6, -20, 5.5), (24, -22, 7), (-4, -26, 4.5),
                                            (30, -8, 7)])]
    return [
        {"name": "Lighting", "components": [{"type": "SceneLighting", "fields": {
            "fog": True, "fogColor": col(0.74, 0.72, 0.66), "fogDensity": 0.012, "ambientLight": col(0.42, 0.42, 0.46),
            "skyTopColor": col(0.2, 0.38, 0.66), "skyHorizonColor": col(0.86, 0.78, 0.62),
            "groundColor": col(0.42, 0.34, 0.24)}}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [-6.6, 2.7, 8.8], "rotation": [9, 145, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "farClipPlane": 400}},
                        {"type": "ShowcaseCamera", "fields": {"target": {"ref": "carList"}}},
                        {"type": "ReklamInterstitial"}]},
        {"name": "Sun", "rotation": [38, 150, 0],
         "components": [{"type": "Light", "fields": {"color": [1, 0.9, 0.75], "intensity": 1.1}}]},
        part("Ground", (0, 0, 0), (40, 1, 40), (0.46, 0.36, 0.24), "Plane"),
        {"name": "Hills", "children": trees + [
            part("Hill", (-30, -6, -40), (40, 18, 30), (0.36, 0.42, 0.22), "Sphere"),
            part("Hill", (25, -8, -60), (50, 22, 40), (0.33, 0.4, 0.2), "Sphere"),
            part("Rock", (3.5, 0.3, -3), (1.6, 0.9, 1.2), (0.5, 0.48, 0.44), "Sphere", (10, 30, 5))]},
        {"name": "CarList", "id": "carList", "rotation": [0, 200, 0], "children": CARS},
    ]


def main_scene():
    panel = level_panel()
    menu = {"type": "MainMenuEngine", "id": "menu", "fields": {
        "List": {"ref": "list"}, "LevelList": [{"ref": i} for i in LEVEL_IDS], "LevelReqs": REQS,
        "ListElement": 0, "FreeCarList": FREE_LIST, "FreeCarReq": FREE_REQ, "FreeLevelNo": 2}}
    canvas = {"name": "Canvas", "id": "canvas", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"followScreen": True}}, {"type": "CanvasBoyut"},
        {"type": "Quality"}, menu,
        {"type": "OptionsToggle"}],
              "children": [
                  obj("Band", (0, -80), [rect((0, 1), (1, 1), (0, 160)), image((0.05, 0.05, 0.06, 0.72))]),
                  obj("Stripe", (0, -162), [rect((0, 1), (1, 1), (0, 5)), image(ORANGE)]),
                  # The title and its line move below a top banner's strip while one shows, shrinking
                  # to stay inside the band.
                  obj("Heading", (0, -84), [rect((0, 1), (1, 1), (0, 128)),
                                            {"type": "BelowTopBanner", "fields": {"bottom": BAND - 7, "gap": 4}}],
                      children=[
                          obj("Title", (0, -48), [rect((0, 1), (1, 1), (0, 90)),
                                                  text("OFFROAD TRUCK", 64, CREAM, True), shadow(4, 0.8)]),
                          obj("Subtitle", (0, -108), [rect((0, 1), (1, 1), (0, 36)),
                                                      text("MUD  ·  RIVERS  ·  HEAVY CARGO", 24, (0.95, 0.6, 0.2, 1))]),
                      ]),
                  icons(),
                  obj("FreeItems", comps=[rect((0, 0), (1, 1), (0, 0))], children=[free_panel()]),
                  obj("TrophiList", comps=[rect((0, 0), (1, 1), (0, 0))], children=[trophy_panel()]),
                  {"name": "List", "id": "list", "components": [rect((0, 0), (1, 1), (0, 0))], "children": [panel]},
                  # Opening the options moves them just below the last child: above every panel.
                  obj("OptionsMenu", comps=[rect((0, 0), (1, 1), (0, 0))], children=[main_options_panel()]),
                  obj("Top", comps=[rect((0, 0), (1, 1), (0, 0))]),
              ]}
    return {"objects": backdrop() + [canvas]}


# ---------------------------------------------------------------- the in-level canvas (template)


def cbutton(name, label, message, pos, size=(360, 70), color=ORANGE, args=None, label_color=(0.08, 0.06, 0.04, 1),
            font=28, target="canvas", children=()):
    b = label_button(name, label, [message], args, pos, size, color, font=font, target=target, label_color=label_color)
    b["children"] += list(children)
    return b


DIM = [rect((0, 0), (1, 1), (0, 0)), image((0, 0, 0, 0.55))]
DARK_BTN = (0.2, 0.19, 0.18, 1)


# ---------------------------------------------------------------- camera and lock buttons


def view_switch_pixel(x, y):
    body = cover(min(rounded_box(x, y, 48, 54, 34, 22, 7), rounded_box(x, y, 48, 30, 12, 6, 3)))
    gap = cover(abs(math.hypot(x - 48, y - 55) - 13) - 2.5)  # the dark ring round the lens
    glint = cover(math.hypot(x - 74, y - 41) - 3)
    return over((236, 236, 230, int(255 * body * (1 - gap))), (242, 160, 40, int(255 * glint)))


def view_lock_pixel(x, y):
    # A half ring above y = 40 on two straight legs that run down into the body.
    shackle = abs(math.hypot(x - 48, y - 40) - 15) - 4.5 if y <= 40 else abs(abs(x - 48) - 15) - 4.5 + max(0, y - 50)
    body = cover(rounded_box(x, y, 48, 62, 25, 19, 5))
    hole = cover(min(math.hypot(x - 48, y - 58) - 5, rounded_box(x, y, 48, 66, 2.5, 8, 1)))
    px = over((0, 0, 0, 0), (236, 236, 230, int(255 * cover(shackle))))
    px = over(px, (236, 236, 230, int(255 * body)))
    return over(px, (60, 50, 40, int(255 * hole * body)))


def cam_buttons():
    """The view switch and the chase-camera lock, under the pause button; CamButton answers both."""
    def icon_button(name, message, y, icon):
        return {"name": name, "position": [-70, y, 0], "components": [
            rect((1, 1), size=(90, 90)), image((0.08, 0.075, 0.07, 0.8)), button([message], None, "camButtons")],
            "children": [obj("Icon", comps=[rect(size=(64, 64)), image((1, 1, 1, 1), raycastTarget=False,
                                                                       sprite={"asset": icon})])]}
    return obj("CamButtons", comps=[rect((0, 0), (1, 1), (0, 0)), {"type": "CamButton"}], id="camButtons",
               children=[icon_button("CamButton", "Press", -175, "textures/ui/camera.png"),
                         icon_button("LockButton", "LockCam", -280, "textures/ui/camlock.png")])


def end_panel(name, title, stripe, buttons, sub):
    return obj(name, comps=DIM, active=False, children=[
        # Taller than the pause menu, which eases in behind it.
        obj("Panel", comps=[rect(size=(640, 600)), image((0.09, 0.085, 0.08, 1))], children=[
            obj("Stripe", (0, 296), [rect(size=(640, 8)), image(stripe)]),
            obj("Title", (0, 200), [rect(size=(600, 70)), text(title, 48, CREAM, True), shadow(3)]),
            obj("Sub", (0, 135), [rect(size=(600, 40)), text(sub, 24, (0.85, 0.8, 0.7, 1))]),
            *buttons])])


def dot(name):
    return obj(name, (-150, 0), [rect(size=(22, 22)), image((0, 1, 0, 1))])


def main_options_panel():
    p = options_panel()
    hang_below_band(p["children"][0], 560, 0.92)
    return p


def options_panel():
    rows = []
    label = lambda t, y: obj(t.title(), (-300, y), [rect(size=(220, 50)), text(t, 24, CREAM, True, "MiddleLeft")])  # noqa
    rows += [label("SOUND", 170), {"name": "AudioButton", "position": [60, 170, 0], "components": [
        rect(size=(360, 56)), image(DARK_BTN), button(["Audio"], None, "options")], "children": [
        {"name": "AudioI", "id": "audioI", "position": [-150, 0, 0], "components": [rect(size=(22, 22)), image((0, 1, 0, 1))]},
        obj("Label", comps=[rect((0, 0), (1, 1), (0, 0)), text("ON / OFF", 22, CREAM, True)])]}]
    rows += [label("VIBRATION", 100), {"name": "VibraButton", "position": [60, 100, 0], "components": [
        rect(size=(360, 56)), image(DARK_BTN), button(["Vibration"], None, "options")], "children": [
        {"name": "VibraI", "id": "vibraI", "position": [-150, 0, 0], "components": [rect(size=(22, 22)), image((0, 1, 0, 1))]},
        obj("Label", comps=[rect((0, 0), (1, 1), (0, 0)), text("ON / OFF", 22, CREAM, True)])]}]
    rows += [label("SENSITIVITY", 30), {"name": "Slider", "id": "slider", "position": [20, 30, 0], "components": [
        rect(size=(280, 16)), image((0.05, 0.05, 0.05, 1)),
        {"type": "Slider", "fields": {"fillRect": {"ref": "fill"}, "handleRect": {"ref": "handle"}}}], "children": [
        {"name": "Fill", "id": "fill", "components": [rect((0, 0), (0.5, 1), (0, 0)), image(ORANGE)]},
        {"name": "Handle", "id": "handle", "components": [rect((0.5, 0.5), size=(30, 40)), image(CREAM)]}]},
        {"name": "SliderText", "id": "sliderText", "position": [230, 30, 0],
         "components": [rect(size=(100, 40)), text("50.0", 24, CREAM, True)]}]
    rows.append(label("QUALITY", -40))
    for i, q in enumerate(["LOW", "MEDIUM", "HIGH", "ULTRA"]):
        rows.append({"name": "Quality%d" % i, "id": "qb%d" % i, "position": [-95 + i * 125, -40, 0], "components": [
            rect(size=(115, 56)), image(DARK_BTN), button(["QualityChange"], [str(i)], "options")], "children": [
            {"name": "Indicator", "id": "qi%d" % i, "position": [0, -22, 0], "components": [rect(size=(90, 6)), image((1, 0, 0, 1))]},
            obj("Label", (0, 4), [rect((0, 0), (1, 1), (0, 0)), text(q, 20, CREAM, True)])]})
    rows.append(label("STEERING", -120))
    rows.append({"name": "SteerSelector", "id": "selector", "position": [0, -120, 0],
                 "components": [rect(size=(176, 68)), image(ORANGE)]})
    for i, s in enumerate(["TILT", "WHEEL", "BUTTONS"]):
        rows.append({"name": "Steer%d" % i, "id": "steer%d" % i, "position": [-60 + i * 180, -120, 0], "components": [
            rect(size=(166, 56)), image(DARK_BTN), button(["SteeringMethod"], [str(i)], "options")], "children": [
            obj("Label", comps=[rect((0, 0), (1, 1), (0, 0)), text(s, 20, CREAM, True)])]})
    menu = {"type": "OptionsMenu", "id": "options", "fields": {
        "AudioI": {"ref": "audioI"}, "VibraI": {"ref": "vibraI"}, "mySlider": {"ref": "slider"},
        "SliderText": {"ref": "sliderText"}, "Qualities": [{"ref": "qi%d" % i} for i in range(4)],
        "QuaButtons": [{"ref": "qb%d" % i} for i in range(4)], "Steerings": [{"ref": "steer%d" % i} for i in range(3)],
        "SteerSelector": {"ref": "selector"}}}
    return obj("OptionsPanel", comps=DIM + [menu], active=False, children=[
        obj("Panel", comps=[rect(size=(900, 560)), image(PANEL[:3] + (1,))], children=[  # over the pause menu
            obj("Stripe", (0, 276), [rect(size=(900, 8)), image(ORANGE)]),
            obj("Title", (0, 232), [rect(size=(600, 60)), text("OPTIONS", 40, CREAM, True), shadow(3)]),
            *rows,
            cbutton("Close", "DONE", "OptionsOnOff", (0, -220), (260, 64))])])


# ---------------------------------------------------------------- driving controls (icons and canvas objects)


def poly(x, y, pts):  # signed distance to a closed polygon
    d, sign = float("inf"), 1.0
    j = len(pts) - 1
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[j]
        ex, ey, wx, wy = bx - ax, by - ay, x - ax, y - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        c = (y >= ay, y < by, ex * wy > ey * wx)
        if all(c) or not any(c):
            sign = -sign
        j = i
    return sign * d


def shade(top, bottom, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))


def disc_button(x, y, size, rim):
    """A dark glassy disc with a coloured rim and a soft top highlight."""
    c, r = size / 2, size / 2 - 3
    d = math.hypot(x - c, y - c) - r
    px = over((0, 0, 0, 0), (0, 0, 0, int(90 * cover(d - 3))))  # drop shadow
    px = over(px, shade((58, 62, 70), (18, 19, 23), y / size) + (int(200 * cover(d)),))
    px = over(px, (255, 255, 255, int(40 * cover(math.hypot(x - c, y - c * 0.62) - r * 0.7) * cover(d + 6))))
    return over(px, rim + (int(230 * cover(abs(d + 3.5) - 3)),))


def arrow_pixel(x, y, size=192, right=False):
    if right:
        x = size - x
    px = disc_button(x, y, size, (236, 236, 230))
    s = size / 192.0
    tri = [(58 * s, 96 * s), (118 * s, 52 * s), (118 * s, 140 * s)]
    glyph = poly(x, y, tri) - 7 * s
    return over(px, (250, 250, 245, int(255 * cover(glyph))))


def pedal_pixel(x, y, w, h, rim, ribs):
    cx, cy = w / 2, h / 2
    d = rounded_box(x, y, cx, cy, cx - 5, cy - 5, 26)
    px = over((0, 0, 0, 0), (0, 0, 0, int(100 * cover(rounded_box(x, y, cx + 2, cy + 4, cx - 5, cy - 5, 26)))))
    px = over(px, shade((92, 96, 104), (36, 38, 43), y / h) + (int(240 * cover(d)),))
    # raised grip ribs: a dark groove with a light edge under it
    pitch = (h - 44) / ribs
    k = min(ribs - 1, max(0, int((y - 22) // pitch)))
    mid = 22 + (k + 0.45) * pitch
    groove = rounded_box(x, y, cx, mid, cx - 26, pitch * 0.17, pitch * 0.17)
    edge = rounded_box(x, y, cx, mid + pitch * 0.24, cx - 28, 1.2, 1.2)
    px = over(px, (16, 17, 20, int(210 * cover(groove))))
    px = over(px, (180, 186, 196, int(110 * cover(edge))))
    px = over(px, (255, 255, 255, int(35 * cover(rounded_box(x, y, cx, h * 0.2, cx - 14, h * 0.12, 20)))))
    return over(px, rim + (int(235 * cover(abs(d + 3) - 3)),))


def handbrake_pixel(x, y, size=160):
    px = disc_button(x, y, size, (236, 236, 230))
    c, s = size / 2, size / 160.0
    red = (255, 96, 72)
    r = math.hypot(x - c, y - c)
    # "(P)": two arcs round the letter
    arcs = abs(r - 50 * s) - 5 * s
    if abs(y - c) > 32 * s or abs(x - c) < 30 * s:
        arcs = max(arcs, 6)
    bar = rounded_box(x, y, c - 12 * s, c, 6 * s, 25 * s, 2 * s)
    bowl = abs(math.hypot(x - (c - 2 * s), y - (c - 10 * s)) - 12 * s) - 5.5 * s
    if x < c - 6 * s:
        bowl = max(bowl, 6)
    top = rounded_box(x, y, c - 4 * s, c - 22 * s, 8 * s, 5.5 * s, 1)
    mid = rounded_box(x, y, c - 4 * s, c + 2 * s, 8 * s, 5.5 * s, 1)
    glyph = min(arcs, bar, bowl, top, mid)
    return over(px, red + (int(255 * cover(glyph)),))


def boost_pixel(x, y, size=160):
    px = disc_button(x, y, size, (255, 170, 40))
    s = size / 160.0
    bolt = [(88, 28), (48, 90), (76, 90), (66, 134), (112, 66), (84, 66), (100, 28)]
    glyph = poly(x, y, [(a * s, b * s) for a, b in bolt]) - 1.5 * s
    px = over(px, (120, 50, 0, int(160 * cover(glyph - 3 * s))))
    return over(px, shade((255, 236, 120), (255, 140, 20), (y - 28 * s) / (106 * s)) + (int(255 * cover(glyph)),))


def fire_pixel(x, y, size=160):
    """The weapon's button: a red disc with a shell over a crosshair."""
    px = disc_button(x, y, size, (225, 60, 40))
    c, s = size / 2, size / 160.0
    ring = abs(math.hypot(x - c, y - c) - 38 * s) - 3.5 * s
    cross = min(rounded_box(x, y, c, c, 52 * s, 3 * s, 1), rounded_box(x, y, c, c, 3 * s, 52 * s, 1))
    px = over(px, (255, 235, 220, int(200 * cover(min(ring, cross)))))
    shell = min(rounded_box(x, y, c, c + 8 * s, 11 * s, 22 * s, 3 * s), math.hypot(x - c, y - (c - 14 * s)) - 11 * s)
    px = over(px, (90, 30, 10, int(140 * cover(shell - 3 * s))))
    return over(px, shade((255, 226, 120), (210, 140, 40), (y - c + 25 * s) / (55 * s)) + (int(255 * cover(shell)),))


def hook_pixel(x, y, size=160):
    """The winch's button: a steel disc with a crane hook hanging from a cable."""
    px = disc_button(x, y, size, (70, 120, 200))
    c, s = size / 2, size / 160.0
    cable = rounded_box(x, y, c, c - 34 * s, 3 * s, 26 * s, 1)
    eye = abs(math.hypot(x - c, y - (c - 6 * s)) - 8 * s) - 3 * s
    r = math.hypot(x - c, y - (c + 22 * s))
    bowl = abs(r - 22 * s) - 5.5 * s
    if y < c + 22 * s and x > c - 4 * s:  # the hook's open side: the bowl fades out above its middle
        bowl = max(bowl, 40 * s - (c + 22 * s - y))
    shank = rounded_box(x, y, c - 22 * s, c + 10 * s, 5.5 * s, 12 * s, 2 * s)
    tip = math.hypot(x - (c + 22 * s), y - (c + 14 * s)) - 6 * s
    glyph = min(cable, eye, bowl, shank, tip)
    px = over(px, (20, 30, 60, int(150 * cover(glyph - 3 * s))))
    return over(px, shade((240, 244, 250), (170, 180, 195), (y - c + 40 * s) / (85 * s)) + (int(255 * cover(glyph)),))


def ring_pixel(x, y, size=96):
    """A broken ring for the challenge counter: three arcs that read as turning."""
    c = size / 2
    r = math.hypot(x - c, y - c)
    ang = math.degrees(math.atan2(y - c, x - c)) % 120
    gap = min(ang, 120 - ang) < 14
    return (255, 180, 60, 0 if gap else int(235 * cover(abs(r - size * 0.42) - size * 0.04)))


def orbit_pixel(x, y, size=128):
    c, s = size / 2, size / 128.0
    d = math.hypot(x - c, y - c) - (size / 2 - 2)
    px = over((0, 0, 0, 0), (242, 150, 36, int(230 * cover(d))))
    px = over(px, (255, 255, 255, int(230 * cover(abs(d + 4) - 2.5))))
    body = min(rounded_box(x, y, c, c + 6 * s, 30 * s, 20 * s, 6 * s),
               rounded_box(x, y, c - 8 * s, c - 16 * s, 10 * s, 6 * s, 2 * s))
    lens = math.hypot(x - c, y - (c + 6 * s))
    px = over(px, (255, 252, 245, int(255 * cover(body))))
    px = over(px, (242, 150, 36, int(255 * cover(abs(lens - 11 * s) - 3.5 * s))))
    return over(px, (60, 36, 8, int(255 * cover(lens - 5 * s))))


def steering_wheel_pixel(x, y, size=256):
    c, s = size / 2, size / 256.0
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    ang = math.degrees(math.atan2(dx, -dy))  # 0 at the top, clockwise
    rim = abs(r - 110 * s) - 14 * s
    px = over((0, 0, 0, 0), (0, 0, 0, int(110 * cover(abs(math.hypot(dx - 3, dy - 5) - 110 * s) - 14 * s))))
    grip = 0.5 + 0.5 * math.cos(math.radians(ang * 18))
    base = shade((84, 86, 92), (26, 27, 30), (dy / (124 * s) + 1) / 2)
    base = tuple(int(v * (0.85 + 0.15 * grip)) for v in base)
    px = over(px, base + (int(250 * cover(rim)),))
    px = over(px, (255, 255, 255, int(60 * cover(abs(r - 118 * s) - 2 * s) * max(0.0, -dy / r if r else 0))))
    if abs(ang) < 9:  # the centre mark
        px = over(px, (245, 140, 25, int(255 * cover(rim + 2 * s))))
    spokes = min(rounded_box(x, y, c - 62 * s, c + 8 * s, 40 * s, 11 * s, 8 * s),
                 rounded_box(x, y, c + 62 * s, c + 8 * s, 40 * s, 11 * s, 8 * s),
                 rounded_box(x, y, c, c + 62 * s, 12 * s, 40 * s, 8 * s))
    px = over(px, shade((96, 98, 104), (44, 45, 50), (dy / (100 * s) + 1) / 2) + (int(250 * cover(spokes)),))
    hub = r - 36 * s
    px = over(px, shade((70, 72, 78), (24, 25, 28), (dy / (36 * s) + 1) / 2) + (int(255 * cover(hub)),))
    px = over(px, (245, 140, 25, int(255 * cover(abs(r - 24 * s) - 3 * s))))
    return px


DRIVE_ICONS = [("arrow_left", 192, 192, lambda x, y: arrow_pixel(x, y)),
               ("arrow_right", 192, 192, lambda x, y: arrow_pixel(x, y, right=True)),
               ("pedal_gas", 160, 256, lambda x, y: pedal_pixel(x, y, 160, 256, (120, 215, 95), 6)),
               ("pedal_brake", 224, 192, lambda x, y: pedal_pixel(x, y, 224, 192, (235, 80, 60), 4)),
               ("handbrake", 160, 160, handbrake_pixel), ("boost", 160, 160, boost_pixel),
               ("camera_orbit", 128, 128, orbit_pixel), ("steering_wheel", 256, 256, steering_wheel_pixel),
               ("fire", 160, 160, fire_pixel), ("challenge_ring", 96, 96, ring_pixel), ("hook", 160, 160, hook_pixel)]


def control(name, icon, anchor, pos, size, pivot=(0.5, 0.5)):
    return obj(name, pos, [rect(anchor, size=size, pivot=pivot), image((1, 1, 1, 1), sprite={"asset": "textures/ui/%s.png" % icon}),
                           {"type": "TolvaUIController"}, {"type": "TolvaPressLook"}])


def drive_controls():
    """Press-and-hold pedals and buttons in the bottom corners, the camera-orbit countdown at the top left."""
    return [
        control("LeftP", "arrow_left", (0, 0), (125, 120), (150, 150)),
        control("RightP", "arrow_right", (0, 0), (305, 120), (150, 150)),
        control("BrakeP", "pedal_brake", (1, 0), (-300, 105), (170, 146)),
        control("GasP", "pedal_gas", (1, 0), (-110, 145), (124, 198)),
        control("handBP", "handbrake", (1, 0), (-300, 270), (112, 112)),
        # Its lower pivot keeps it under the camera buttons on a 700-unit-high screen.
        control("BoostP", "boost", (1, 0), (-110, 335), (112, 112), pivot=(0.5, 0.7)),
        obj("FillCamObj", (70, -70), [rect((0, 1), size=(76, 76)), image(
            (1, 1, 1, 1), sprite={"asset": "textures/ui/camera_orbit.png"}, raycastTarget=False, type="Filled",
            fillMethod="Radial360", fillOrigin=2, fillClockwise=False, fillAmount=0)]),
    ]


def fire_button():
    """The weapon's button above the handbrake, the only child of "WeaponFire" (a rock the weapon can blow
    up shows and hides it while aimed at): FireWeapon removes it in levels without a weapon. A press
    darkens it; F and the controller's X fire as well."""
    return {"name": "WeaponFire", "components": [rect((0, 0), (1, 1), (0, 0))], "children": [
        {"name": "FireButtons", "id": "fireP", "position": [-300, 420, 0], "components": [
            rect((1, 0), size=(112, 112)), image((1, 1, 1, 1), sprite={"asset": "textures/ui/fire.png"}),
            {"type": "Button", "fields": {"pressedColor": [0.6, 0.6, 0.6, 1], "onClickTargets": [{"ref": "fireP"}],
                                          "onClickMessages": ["Fires"]}},
            {"type": "FireWeapon"}]}]}


def hook_button():
    """The winch's button left of the fire button: GancaDummesi removes it in levels without a winch. A
    press darkens it; X and the controller's Y hook or let go as well."""
    return {"name": "HookP", "id": "hookP", "position": [-430, 420, 0], "components": [
        rect((1, 0), size=(112, 112)), image((1, 1, 1, 1), sprite={"asset": "textures/ui/hook.png"}),
        {"type": "Button", "fields": {"pressedColor": [0.6, 0.6, 0.6, 1], "onClickTargets": [{"ref": "hookP"}],
                                      "onClickMessages": ["Basildi"]}},
        {"type": "GancaDummesi"}]}


def challenge_counter():
    """The timed challenge's counter at the top centre ("Sayacs"): its first child wakes with the
    challenge and shows the clock between two turning rings over a pulsing gauge."""
    ring = lambda name, size: obj(name, (-120, 0), [rect(size=(size, size)), {  # noqa: E731
        "type": "RawImage", "fields": {"texture": {"asset": "textures/ui/challenge_ring.png"},
                                       "raycastTarget": False}}])
    panel = obj("Counter", (0, -60), [rect((0.5, 1), size=(330, 90)), image((0.06, 0.055, 0.05, 0.78), raycastTarget=False)],
                active=False, children=[
        obj("FillerT", (-120, 0), [rect(size=(70, 70)), image(ORANGE, raycastTarget=False, type="Filled",
                                                              fillMethod="Radial360", fillOrigin=2)]),
        ring("Rotate1", 82), ring("Rotate2", 58),
        obj("FilText", (45, 0), [rect(size=(220, 80)), text("00:00", 54, CREAM, True), shadow(3)])])
    return obj("Sayacs", comps=[rect((0, 0), (1, 1), (0, 0))], children=[panel])


def dashboard():
    """Gear, speed, an RPM bar and a pitch indicator at the bottom centre, filled by the readouts component."""
    label = lambda t, pos: obj(t.title(), pos, [rect(size=(100, 20)), text(t, 15, (0.75, 0.7, 0.62, 1), True)])  # noqa
    truck = [obj("Bed", (-8, 0), [rect(size=(46, 14)), image(CREAM)]),
             obj("Cab", (21, 6), [rect(size=(18, 22)), image(ORANGE)]),
             obj("WheelB", (-20, -10), [rect(size=(12, 12)), image((0.15, 0.15, 0.15, 1))]),
             obj("WheelF", (20, -10), [rect(size=(12, 12)), image((0.15, 0.15, 0.15, 1))])]
    rpm_fill = {"name": "RPMBar", "id": "rpmBar", "position": [-190, 0, 0], "scale": [0, 1, 1], "components": [
        rect(size=(380, 10), pivot=(0, 0.5)), image(ORANGE, raycastTarget=False)]}
    return obj("Dashboard", (0, 82), [
        rect((0.5, 0), size=(440, 132)), image((0.06, 0.055, 0.05, 0.78), raycastTarget=False),
        {"type": "Huds", "fields": {"speedText": {"ref": "speedText"}, "shiftText": {"ref": "gearText"},
                                    "StateAngler": {"ref": "angler"}, "RPM": {"ref": "rpmBar"}}}], children=[
        obj("Stripe", (0, 64), [rect(size=(440, 4)), image(ORANGE, raycastTarget=False)]),
        label("GEAR", (-160, 36)), label("SPEED", (0, 36)), label("PITCH", (160, 36)),
        {"name": "GearText", "id": "gearText", "position": [-160, -2, 0],
         "components": [rect(size=(90, 60)), text("1", 46, ORANGE, True), shadow(2)]},
        {"name": "SpeedText", "id": "speedText", "position": [0, -2, 0],
         "components": [rect(size=(200, 70)), text("0", 58, CREAM, True), shadow(3)]},
        {"name": "StateAngler", "id": "angler", "position": [160, -4, 0],
         "components": [rect(size=(80, 50))], "children": truck},
        obj("RPMBack", (0, -48), [rect(size=(380, 10)), image((0.2, 0.19, 0.18, 1), raycastTarget=False)],
            children=[rpm_fill])])


def drive_mode_selector():
    """High, Normal and Reverse on the left edge; the knob (child 0) slides behind the chosen one."""
    def mode(name, letter, caption, y, message):
        return obj(name, (0, y), [rect(size=(96, 72)), image((0.2, 0.19, 0.18, 0.85)),
                                  button([message], None, "driveMode")], children=[
            obj("Letter", (0, 8), [rect(size=(96, 44)), text(letter, 34, CREAM, True)]),
            obj("Caption", (0, -22), [rect(size=(96, 20)), text(caption, 13, (0.8, 0.75, 0.65, 1), True)])])
    # Hung from the left edge's middle by a point two heights above it: clear of the steering wheel in the
    # bottom left corner from a 700-unit-high screen to a portrait phone.
    return {"name": "DriveMode", "id": "driveMode", "position": [72, 445, 0], "components": [
        rect((0, 0.5), size=(112, 252), pivot=(0.5, 2)), image((0.06, 0.055, 0.05, 0.6), raycastTarget=False),
        {"type": "GearShifter"}, {"type": "DriveModeKeys", "fields": {"shifter": {"ref": "driveMode"}}}],
        "children": [obj("Knob", (0, 0), [rect(size=(106, 80)), image(ORANGE, raycastTarget=False)]),
                     mode("HighMark", "H", "CRAWL", 82, "High"),
                     mode("NormalMark", "D", "DRIVE", 0, "Normal"),
                     mode("ReverseMark", "R", "REVERSE", -82, "Reverse")]}


def heat_pixel(x, y):
    # A thermometer: a bulb at the bottom on a rounded tube, drawn white so the heat model tints it.
    tube = rounded_box(x, y, 32, 24, 7, 18, 7)
    bulb = math.hypot(x - 32, y - 48) - 11
    marks = min(rounded_box(x, y, 46, 14 + 8 * k, 5, 1.2, 1) for k in range(3))
    return over((0, 0, 0, 0), (255, 255, 255, int(255 * cover(min(tube, bulb, marks)))))


def gauges():
    """The engine's heat (a thermometer that reddens and pulses near the limit, on a filling bar) and the
    vehicle's damage bar, top left beside the camera countdown."""
    bar = lambda name, bid, color: {  # noqa: E731
        "name": name, "id": bid, "position": [-110, 0, 0],
        "components": [rect(size=(220, 14), pivot=(0, 0.5)), image(color, raycastTarget=False)]}
    heat = {"name": "GUIEngine", "position": [290, -52, 0], "components": [
        rect((0, 1), size=(280, 44)), image((0.06, 0.055, 0.05, 0.7), raycastTarget=False),
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        {"type": "EngineHeat", "fields": {
            "HeatMeter": {"ref": "heatFill"}, "HeatFiller": "heatFill", "HeatIc": "heatIcon",
            "Mist": {"template": "Steam"}, "Fiss": {"template": "Hiss"},
            "TissSound": {"asset": "sounds/hiss.ogg"}, "TekerSesi": {"asset": "sounds/splash.ogg"}}}],
        "children": [
            {"name": "HeatIcon", "id": "heatIcon", "position": [-118, 0, 0], "scale": [0.37, 0.85, 0.85],
             "components": [rect(size=(110, 48)), {"type": "RawImage", "fields": {
                 "texture": {"asset": "textures/ui/heat.png"}, "raycastTarget": False}}]},
            obj("HeatBack", (28, 0), [rect(size=(220, 14)), image((0.2, 0.19, 0.18, 1), raycastTarget=False)],
                children=[dict(bar("HeatFill", "heatFill", (1, 1, 1, 1)), scale=[0, 1, 1])])]}
    damage = obj("DamageBack", (290, -96), [rect((0, 1), size=(280, 26)),
                                             image((0.06, 0.055, 0.05, 0.7), raycastTarget=False)], children=[
        obj("Label", (-118, 0), [rect(size=(40, 20)), text("HP", 14, (0.75, 0.7, 0.62, 1), True)]),
        obj("DamageTrack", (28, 0), [rect(size=(220, 10)), image((0.2, 0.19, 0.18, 1), raycastTarget=False)],
            children=[dict(bar("CarDamage", "damageBar", (0.3, 0.72, 0.3, 1)), components=[
                rect(size=(220, 10), pivot=(0, 0.5)), image((0.3, 0.72, 0.3, 1), raycastTarget=False),
                {"type": "AudioSource", "fields": {"playOnAwake": False}},
                {"type": "CarDamage", "fields": {"CarDamages": 10.0, "Explo": {"asset": "sounds/explosion.ogg"},
                                                 "Expor": {"template": "Explosion"}, "Fire": {"template": "Fire"}}}])])])
    return [heat, damage]


def game_canvas():
    pause_icon = [obj("Bar L", (-11, 0), [rect(size=(12, 40)), image(CREAM)]),
                  obj("Bar R", (11, 0), [rect(size=(12, 40)), image(CREAM)])]
    pause_btn = {"name": "PauseButton", "position": [-70, -70, 0], "components": [
        rect((1, 1), size=(90, 90)), image((0.08, 0.075, 0.07, 0.8)), button(["UnPauser"], None, "canvas")],
        "children": pause_icon}
    in_game = {"name": "InGame", "id": "inGame", "components": [rect((0, 0), (1, 1), (0, 0))], "children": [
        *drive_controls(),
        pause_btn,
        cam_buttons(),
        dashboard(),
        *gauges(),
        drive_mode_selector(),
        fire_button(),
        hook_button(),
        challenge_counter()]}
    pause_menu = {"name": "PauseMenu", "id": "pauseMenu", "scale": [0, 0, 0], "components": DIM, "children": [
        obj("Panel", comps=[rect(size=(520, 560)), image(PANEL)], children=[
            obj("Stripe", (0, 276), [rect(size=(520, 8)), image(ORANGE)]),
            obj("PausedTitle", (0, 205), [rect(size=(500, 70)), text("PAUSED", 52, CREAM, True), shadow(3)]),
            cbutton("Resume", "RESUME", "UnPauser", (0, 100), color=(0.3, 0.72, 0.3, 1)),
            cbutton("Restart", "RESTART", "Restart", (0, 15)),
            cbutton("Options", "OPTIONS", "OptionsOnOff", (0, -70), color=DARK_BTN, label_color=CREAM),
            cbutton("MainMenu", "MAIN MENU", "MainMenu", (0, -155), color=DARK_BTN, label_color=CREAM)])]}
    elementals = {"name": "Elementals", "id": "elementals", "components": [rect((0, 0), (1, 1), (0, 0))], "children": [
        end_panel("FailPanel", "MISSION FAILED", (0.8, 0.2, 0.15, 1), [
            cbutton("Restart", "TRY AGAIN", "Restart", (0, 10)),
            cbutton("MainMenu", "MAIN MENU", "MainMenu", (0, -80), color=DARK_BTN, label_color=CREAM)],
            "The truck did not make it."),
        end_panel("FinishPanel", "MISSION COMPLETE", (0.3, 0.75, 0.3, 1), [
            cbutton("NextLevel", "NEXT LEVEL  »", "NextLevel", (0, 20), color=(0.3, 0.72, 0.3, 1), font=30),
            cbutton("Restart", "RESTART", "Restart", (0, -65)),
            cbutton("MainMenu", "MAIN MENU", "MainMenu", (0, -150), color=DARK_BTN, label_color=CREAM)],
            "Well driven. The next mission is open."),
        obj("HideOnEnd", comps=[rect((0, 0), (1, 1), (0, 0))])]}
    info = [
        {"name": "InfoBack", "id": "infoBack", "position": [0, -230, 0],
         "components": [rect((0.5, 1), size=(900, 96)), {"type": "RawImage", "fields": {"color": [0.05, 0.05, 0.06, 0],
                                                                                     "raycastTarget": False}}]},
        {"name": "Avatar", "id": "avatar", "position": [-400, -230, 0],
         "components": [rect((0.5, 1), size=(80, 80)), {"type": "RawImage", "fields": {"color": [0.95, 0.55, 0.1, 0],
                                                                                    "raycastTarget": False}}]},
        {"name": "InfoText", "position": [50, -230, 0], "components": [
            rect((0.5, 1), size=(780, 90)), text("", 26, CREAM, align="MiddleLeft", wrap=True),
            {"type": "LangReader"},
            {"type": "typeWriter", "fields": {"parentm": {"ref": "infoBack"}, "avatar": {"ref": "avatar"}}}]}]
    return {"name": "GameCanvas", "tag": "GameController", "id": "canvas", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler", "id": "scaler", "fields": {"followScreen": True}},
        {"type": "CanvasBoyut"},
        {"type": "SelectStateAndCar", "id": "setup", "fields": {"MaxState": 0}},
        {"type": "PauseResumeMenu", "fields": {"InGame": {"ref": "inGame"}, "PauseMenu": {"ref": "pauseMenu"},
                                               "Elementals": {"ref": "elementals"}, "myScale": "scaler"}},
        {"type": "ReklamInterstitial"}],
        "children": [in_game, *info, pause_menu, elementals,
                     obj("OptionsMenu", comps=[rect((0, 0), (1, 1), (0, 0))], children=[options_panel()]),
                     obj("MenuDarkPanel", comps=[rect((0, 0), (1, 1), (0, 0)),
                                                 image((0, 0, 0, 0), raycastTarget=False)])]}


if __name__ == "__main__":
    out = content_json.out_dir(__doc__)
    ui = lambda name: content_json.path(out, "textures/ui/%s.png" % name)  # noqa: E731
    png(ui("lock"), 128, 128, lock_pixel)
    png(ui("trophy"), 64, 64, trophy_pixel)
    scene = main_scene()
    assert len(LEVEL_IDS) == 40 and len(REQS) == 40
    content_json.write(out, "scenes/Main.scene.json", scene)
    content_json.write(out, "templates/LevelCard.template.json", LEVEL_CARD)
    content_json.write(out, "templates/LevelEntry.template.json", LEVEL_ENTRY)
    for icon, w, h, pixel in DRIVE_ICONS:
        png(ui(icon), w, h, pixel)
    png(ui("camera"), 96, 96, view_switch_pixel)
    png(ui("camlock"), 96, 96, view_lock_pixel)
    png(ui("heat"), 64, 64, heat_pixel)
    content_json.write(out, "templates/GameCanvas.template.json", game_canvas())
