#!/usr/bin/env python3
"""Renders the screenshot gallery for review: the start-up screen, the main menu, its level list, free
mode, trophies and options, the pause menu, each level at its start, and each vehicle in the chase and the
cabin view, at quality 0 and 3; and the main menu and the tutorial at the window and phone sizes the
layouts are made for (the start-up screen, the menu, its level list, the tutorial); and the sandbox
answering the truck at set moments of the drives in tests/level/environment/ (pines breaking, the mud
patch, the river crossing, the lake's bed under water, the rock blown up and the guide arrows); the truck towing the
trailer round a bend, beside the dropped trailer; and the turret of the sandbox's timed run firing at the truck.
Every picture is a headless run of the game (rendered off-screen) from a fresh store; a page, index.html, shows them
side by side.

    tools/gallery.py [--out build/gallery] [--game build/release/app/game] [--jobs 2] [--only NAME ...]
"""
import argparse
import concurrent.futures
import html
import json
import os
import shutil
import subprocess
import sys
import tempfile

import ui_layout
from replays import make_store

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SIZE = (1920, 1080)
SIZES = [(1280, 720), (1920, 1080), (2400, 1080), (3200, 1440), (1080, 2400)]
QUALITIES = [0, 3]
LEVELS = [("Tutorial", 0), ("Forest", 0), ("River", 2), ("Military", 0), ("Mountain", 1)]
VEHICLES = ["Truck", "SixWheelTruck", "Jeep", "ATV"]  # free-mode vehicles of the sandbox, by FreeCarNo
# The truck's drives through the sandbox and the moments (seconds, picture) worth a look.
ENVIRONMENT = [("trees", [(11.0, "tree_hit"), (13.0, "tree_fallen")]),
               ("mud", [(18.0, "mud_sinking"), (22.0, "mud_thrown")]),
               ("river", [(14.2, "river_spray"), (15.0, "river_foam")]),
               ("lake", [(19.5, "lake_shore"), (22.0, "lake_under_water"), (31.0, "lake_canopy_soaked")]),
               ("north", [(16.3, "rock_blast"), (17.0, "rock_fragments"), (25.0, "guide_arrows")])]
# The truck's timed run in the sandbox's career state 0, toward the turret (ahead on the left) as it
# starts firing at the truck.
COMBAT = ("tests/missions/drives/timed_run.txt",
          [(6.0, "turret_ahead"), (7.0, "turret_firing"), (8.0, "turret_near")])


# The sandbox's career states 4..8 played by their drive scripts, each taken at its key moment: the
# load over the rough stretch, the rock blown up, the salvo, the truck beside the dropped trailer, the
# rock the quake breaks loose.
MISSIONS = [(4, "cargo_run", 13.0), (5, "military_run", 16.4), (6, "missile_run", 10.5), (7, "trailer_run", 14.0),
            (8, "quake_run", 17.5)]


def tap(scene, path, size, at):
    x, y = ui_layout.centre(scene, path, *size, top_left=False)  # input scripts count y from the bottom
    return ["%.2f pointer move %d %d" % (at, x, y), "%.2f pointer tap" % (at + 0.05)]


class Shot:
    """One run of the game: its scene, saved settings, input and the pictures it takes (time, name)."""

    def __init__(self, group, title, scene, prefs, pictures, size=SIZE, inputs=(), quality=None, content=None):
        self.group, self.title, self.scene, self.size = group, title, scene, size
        self.prefs, self.pictures, self.inputs, self.quality = prefs, pictures, list(inputs), quality
        self.content = content  # content(folder): a scene of its own added to a copy of content/


def trailer_yard(content):
    """The flat placeholder level with the trailer hitched behind its first truck and the dropped trailer
    standing beside, as "TrailerYard" (no shipped scene carries a trailer, so the recordings keep theirs)."""
    with open(os.path.join(content, "scenes", "Military.scene.json")) as f:
        scene = json.load(f)
    vehicles = next(o for o in scene["objects"] if o.get("name") == "Vehicles")
    first = vehicles["children"][0] = dict(vehicles["children"][0], id="firstTruck")
    x, y, z = first["position"]
    scene["objects"] += [
        {"template": "Trailer", "position": [x, y, z - 6.55],
         "overrides": {"ConfigurableJoint.connectedBody": {"ref": "firstTruck", "component": "Rigidbody"}}},
        # Put down at its resting height: a fall from the trucks' start height tips it onto its tail.
        {"template": "DroppedTrailer", "position": [x - 6, 0.3, z - 2], "rotation": [0, 35, 0]}]
    # A camera of its own, standing off to the right behind the pair: the chase view sits over the trailer.
    camera = next(o for o in scene["objects"] if o.get("tag") == "MainCamera")
    camera["components"] = [c for c in camera["components"] if c["type"] not in ("SmoothFollow", "Kamera")]
    camera["position"], camera["rotation"] = [x + 13, y + 4, z - 17], [12, -40, 0]
    with open(os.path.join(content, "scenes", "TrailerYard.scene.json"), "w") as f:
        json.dump(scene, f)
    with open(os.path.join(content, "build.json")) as f:
        build = json.load(f)
    build["scenes"].append("TrailerYard")
    with open(os.path.join(content, "build.json"), "w") as f:
        json.dump(build, f)


def shots():
    out = []
    for q in QUALITIES:
        settings = {"Quality": q, "QualityMax": 3, "Audio": 0, "Vibration": 1, "Sensitivity": 2.0,
                    "SteerMethod": 1}
        menu = "Canvas/PauseMenuIcons/"
        out.append(Shot("screens", "start-up", "Start", settings, [(3.0, "startup")], quality=q))
        out.append(Shot("screens", "main menu", "Main", settings, [(1.5, "menu")], quality=q))
        for name, button in [("level list", "Play"), ("free mode", "FreeMode"), ("trophies", "Trophies"),
                             ("options", "Options")]:
            out.append(Shot("screens", name, "Main", settings, [(1.8, name.replace(" ", "_"))],
                            inputs=tap("Main", menu + button, SIZE, 1.0), quality=q))
        career = dict(settings, GameMode=0, LevelState=0, LoadLevel=2)
        out.append(Shot("screens", "pause menu", "Tutorial", career, [(3.6, "pause")],
                        inputs=tap("Tutorial", "GameCanvas/InGame/PauseButton", SIZE, 2.0), quality=q))
        for level, state in LEVELS:
            out.append(Shot("levels", level, level, dict(settings, GameMode=0, LevelState=state),
                            [(2.5, "level_" + level)], quality=q))
        for k, vehicle in enumerate(VEHICLES):
            # The chase view after a short roll forward, then the view switch to the cabin.
            out.append(Shot("vehicles", vehicle, "Forest", dict(settings, GameMode=1, FreeCarNo=k),
                            [(3.0, "chase_" + vehicle), (4.6, "cabin_" + vehicle)],
                            inputs=["0.5 key w down", "2.0 key w up"] +
                            tap("Forest", "GameCanvas/InGame/CamButtons/CamButton", SIZE, 3.4), quality=q))
    settings = {"Quality": 3, "QualityMax": 3, "Audio": 0, "Vibration": 1, "Sensitivity": 2.0, "SteerMethod": 1}
    for drive, pictures in ENVIRONMENT:
        with open(os.path.join(ROOT, "tests", "level", "environment", drive + ".txt")) as f:
            inputs = [line.strip() for line in f if line.strip() and not line.startswith("#")]
        out.append(Shot("environment", drive, "Forest", dict(settings, GameMode=1, FreeCarNo=0), pictures,
                        inputs=inputs, quality=3))
    # The truck and the trailer parked beside the dropped one, then towing it round at full lock.
    out.append(Shot("trailer", "towing", "TrailerYard", dict(settings, GameMode=0, LevelState=0),
                    [(2.0, "trailer_parked"), (6.0, "trailer_bend"), (8.5, "trailer_circle")],
                    inputs=["2.5 key w down", "4.0 key d down"], quality=3, content=trailer_yard))
    drive, pictures = COMBAT
    with open(os.path.join(ROOT, drive)) as f:
        inputs = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    out.append(Shot("combat", "turret", "Forest", dict(settings, GameMode=0, LevelState=0, LoadLevel=3), pictures,
                    inputs=inputs, quality=3))
    for state, drive, at in MISSIONS:
        with open(os.path.join(ROOT, "tests", "missions", "drives", drive + ".txt")) as f:
            inputs = [line.strip() for line in f if line.strip() and not line.startswith("#")]
        out.append(Shot("missions", drive, "Forest", dict(settings, GameMode=0, LevelState=state, LoadLevel=3),
                        [(at, "state%d_%s" % (state, drive))], inputs=inputs, quality=3))
    for size in SIZES:
        tag = "%dx%d" % size
        out.append(Shot("sizes", tag, "Start", settings, [(3.0, "startup_" + tag)], size=size))
        out.append(Shot("sizes", tag, "Main", settings, [(1.5, "menu_" + tag)], size=size))
        out.append(Shot("sizes", tag, "Main", settings, [(1.8, "list_" + tag)], size=size,
                        inputs=tap("Main", "Canvas/PauseMenuIcons/Play", size, 1.0)))
        out.append(Shot("sizes", tag, "Tutorial", dict(settings, GameMode=0, LevelState=0), [(2.5, "level_" + tag)],
                        size=size))
        # From the start-up, so the ad layer runs: the simulated top banner (7 s in) over the menu, then over
        # the tutorial entered from the level list; the titles stand below it.
        out.append(Shot("sizes", tag, "Start", settings, [(11.5, "menu_banner_" + tag), (17.5, "level_banner_" + tag)],
                        size=size, inputs=tap("Main", "Canvas/PauseMenuIcons/Play", size, 12.0) +
                        tap("Main", "Canvas/List/LevelPanel/Page1/Card 20/Entry", size, 13.2)))
    return out


def file_name(shot, picture):
    return "%s%s.png" % (picture, "" if shot.quality is None else "_q%d" % shot.quality)


def render(game, out, shot):
    with tempfile.TemporaryDirectory() as tmp:
        store = os.path.join(tmp, "progress.db")
        env = None
        if shot.content:
            content = os.path.join(tmp, "content")
            shutil.copytree(os.path.join(ROOT, "content"), content)
            shot.content(content)
            env = dict(os.environ, GAME_CONTENT_DIR=content)
        make_store(store, shot.prefs)
        args = [game, "--headless", "--scene", shot.scene, "--store", store, "--seed", "1",
                "--size", "%dx%d" % shot.size, "--seconds", "%.2f" % (max(t for t, _ in shot.pictures) + 0.2)]
        if shot.inputs:
            script = os.path.join(tmp, "input.txt")
            with open(script, "w") as f:
                f.write("\n".join(shot.inputs) + "\n")
            args += ["--input", script]
        for t, picture in shot.pictures:
            args += ["--screenshot", "%.2f:%s" % (t, os.path.join(out, file_name(shot, picture)))]
        r = subprocess.run(args, capture_output=True, text=True, cwd=ROOT, env=env)
        missing = [p for _, p in shot.pictures if not os.path.exists(os.path.join(out, file_name(shot, p)))]
        if r.returncode != 0 or missing:
            return "%s %s: exit %d, missing %s\n%s" % (shot.scene, shot.title, r.returncode, missing, r.stderr[-2000:])
    return None


def page(out, all_shots):
    rows = []
    for group in ["screens", "levels", "vehicles", "environment", "trailer", "combat", "missions", "sizes"]:
        rows.append("<h2>%s</h2>" % html.escape(group))
        if group == "sizes":
            rows.append('<div class="row">')
            for shot in [s for s in all_shots if s.group == group]:
                for _, picture in shot.pictures:
                    f = file_name(shot, picture)
                    rows.append('<figure><a href="%s"><img src="%s"></a><figcaption>%s</figcaption></figure>'
                                % (f, f, html.escape(picture.replace("_", " "))))
            rows.append("</div>")
            continue
        seen = []
        for shot in all_shots:
            if shot.group == group and shot.title not in seen:
                seen.append(shot.title)
        for title in seen:
            rows.append('<div class="row"><h3>%s</h3>' % html.escape(title))
            for shot in [s for s in all_shots if s.group == group and s.title == title]:
                for _, picture in shot.pictures:
                    f = file_name(shot, picture)
                    rows.append('<figure><a href="%s"><img src="%s"></a><figcaption>%s, quality %d</figcaption>'
                                "</figure>" % (f, f, html.escape(picture.replace("_", " ")), shot.quality))
            rows.append("</div>")
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write("""<!doctype html><meta charset="utf-8"><title>Offroad Truck gallery</title>
<style>body{font-family:sans-serif;background:#1b1a19;color:#eee;margin:20px}
.row{display:flex;flex-wrap:wrap;gap:12px;align-items:flex-start;margin-bottom:18px}
h3{width:100%%;margin:4px 0}figure{margin:0}img{max-width:460px;max-height:420px;border:1px solid #555}
figcaption{font-size:13px;color:#bbb}</style>
<h1>Offroad Truck: screenshot gallery</h1>
<p>Headless runs of the game at %dx%d unless named otherwise; click a picture for its full size.</p>
%s
""" % (SIZE[0], SIZE[1], "\n".join(rows)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "gallery"))
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "game"))
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", nargs="*", help="only the shots whose title or scene is named")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    out, game = os.path.abspath(a.out), os.path.abspath(a.game)
    todo = shots()
    if a.only:
        todo = [s for s in todo if s.title in a.only or s.scene in a.only]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        errors = [e for e in pool.map(lambda s: render(game, out, s), todo) if e]
    page(out, todo)
    for e in errors:
        print("gallery: " + e, file=sys.stderr)
    print("gallery: %d pictures in %s" % (sum(len(s.pictures) for s in todo), os.path.join(out, "index.html")))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
