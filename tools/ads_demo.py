#!/usr/bin/env python3
"""The ad layer end to end, headless, from a fresh store, with the decision trace on.

  tools/ads_demo.py [--game build/release/app/game] [--out DIR]

Serves the in-house placements' descriptors and the promoted games' pictures from a loopback server,
runs the game on a copy of content/ whose placements point at it, and makes two runs:

  fill     both simulated networks fill: the splash shows the AdMob banner strip at 7 s, the first
           interstitial opportunity (leaving the menu) is skipped by the arming rule, the pauses in the
           level show "Test Ad" interstitials
  no-fill  neither network fills: the banner falls back to the in-house top banner and the pause's
           interstitial to the in-house window with a promoted game's picture

The same loopback server answers the remote ad configuration, the IP echo and the geolocation service
(the content copy's settings/ads.json points at it), and the simulated consent form is required: each
run also checks that the configuration and both region services were asked and that "IsRussia" was
written to the run's store.

Each run writes its trace (<run>.trace), its screenshots (<run>-<seconds>s.png) and its summary line under
--out, then the script checks that every opportunity left a trace line and prints what they decided."""
import argparse
import http.server
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading

import make_menu_content as ui
import ui_layout

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
KINDS = ["Big", "Native", "TopBanner", "SmartBanner", "InhouseAd"]
GAMES = [("Mud Rush", "com.offroad.mudrush", (0.85, 0.42, 0.08)),
         ("River Tow", "com.offroad.rivertow", (0.2, 0.45, 0.7))]

SIZE = (1920, 1080)


def tap(at, scene, path):
    """A pointer tap on an element where the canvas lays it out (input scripts count y from the bottom)."""
    x, y = ui_layout.centre(scene, path, *SIZE, top_left=False)
    return "%.1f pointer move %d %d\n%.1f pointer tap\n" % (at, x, y, at + 0.1)


# The menu's Play and tutorial card (as the menu replay presses them), then the level's pause button, the
# close button of a full-screen test ad (top right) or of the in-house window, and the pause menu's resume.
INPUT = ("# menu: Play, the tutorial card; the level: pause, close the ad, resume, pause again\n" +
         tap(11.0, "Main", "Canvas/PauseMenuIcons/Play") +
         tap(13.2, "Main", "Canvas/List/LevelPanel/Page1/Card 20/Entry") +
         tap(18.0, "Tutorial", "GameCanvas/InGame/PauseButton") +
         "25.0 pointer move 1844 1004\n25.1 pointer tap\n" +
         tap(25.4, "Start", "AdLayer/InHouseCanvas/InHouseAd/Window/Close") +
         tap(26.0, "Tutorial", "GameCanvas/PauseMenu/Panel/Resume") +
         tap(28.0, "Tutorial", "GameCanvas/InGame/PauseButton"))
SHOTS = {"fill": [8, 10.8, 19, 29], "no-fill": [8, 10.8, 19.5, 29.5]}


def picture(path, colour):
    def pixel(x, y):
        d = ui.rounded_box(x, y, 128, 128, 112, 112, 28)
        a = ui.cover(d)
        t = y / 256.0
        c = [int(255 * min(1, v * (1.25 - 0.5 * t))) for v in colour]
        cab = ui.cover(ui.rounded_box(x, y, 150, 120, 40, 34, 8))
        wheel = max(ui.cover(((x - cx) ** 2 + (y - 178) ** 2) ** 0.5 - 26) for cx in (86, 176))
        body = ui.cover(ui.rounded_box(x, y, 128, 150, 86, 22, 6))
        dark = max(cab, body, wheel)
        c = [int(v * (1 - 0.8 * dark)) for v in c]
        return (c[0], c[1], c[2], int(255 * a))
    ui.png(path, 256, 256, pixel)


REQUESTS = []


def serve(folder):
    handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=folder, **k)  # noqa: E731
    http.server.SimpleHTTPRequestHandler.log_message = lambda self, *a: REQUESTS.append(self.path)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "game"))
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "ads_demo"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        site = os.path.join(tmp, "site")
        os.makedirs(os.path.join(site, "android"))
        server = serve(site)
        base = "http://127.0.0.1:%d" % server.server_address[1]
        for title, pid, colour in GAMES:
            picture(os.path.join(site, pid + ".png"), colour)
        listing = [{"AppTitle": t, "IconUrl": "%s/%s.png" % (base, pid), "Id": pid} for t, pid, _ in GAMES]
        for kind in KINDS:
            with open(os.path.join(site, "android", kind + ".json"), "w") as f:
                json.dump({"Version": 1, "AppsList-Android": listing}, f)

        # The remote configuration, the IP echo (this machine) and its geolocation answer.
        with open(os.path.join(site, "ads.json"), "w") as f:
            json.dump({"Android": [{"ad_provider": "admob", "ad_miss_count": "1", "Ads_Percentage": "100",
                                    "Disable_Inhouse_Ads": "no"}]}, f)
        with open(os.path.join(site, "ip"), "w") as f:
            f.write("127.0.0.1")
        os.makedirs(os.path.join(site, "geo", "127.0.0.1", "json"))
        with open(os.path.join(site, "geo", "127.0.0.1", "json", "index.html"), "w") as f:
            json.dump({"country_name": "Germany"}, f)

        content = os.path.join(tmp, "content")
        shutil.copytree(os.path.join(ROOT, "content"), content)
        settings = os.path.join(content, "settings", "ads.json")
        with open(settings) as f:
            deployment = json.load(f)
        deployment.update(JsonLink=base + "/ads.json", IpEchoLink=base + "/ip", GeoLink=base + "/geo/")
        with open(settings, "w") as f:
            json.dump(deployment, f)
        layer = os.path.join(content, "templates", "AdLayer.template.json")
        with open(layer) as f:
            text = f.read()
        with open(layer, "w") as f:
            text = re.sub(r"https://[^/\"]+/android/", base + "/android/", text)
            if os.environ.get("ADS_DEMO_LOG"):
                text = text.replace('"LogOn": false', '"LogOn": true')
            f.write(text)
        script = os.path.join(tmp, "demo.input")
        with open(script, "w") as f:
            f.write(INPUT)

        ok = True
        for run, extra in (("fill", []), ("no-fill", ["--ads-set", "admob.fill=0", "--ads-set", "applovin.fill=0"])):
            data = os.path.join(tmp, "data-" + run)  # the persistent data folder: the pictures' cache
            os.makedirs(data)
            env = dict(os.environ, GAME_CONTENT_DIR=content, XDG_DATA_HOME=data)
            del REQUESTS[:]
            cmd = [args.game, "--headless", "--paced", "--seconds", "32", "--seed", "1", "--ads-trace",
                   "--ads-set", "consent.required=true", "--log",
                   os.path.join(args.out, run + ".log"),
                   "--store", os.path.join(tmp, run + ".db"), "--input", script] + extra
            for s in SHOTS[run]:
                cmd += ["--screenshot", "%g:%s" % (s, os.path.join(args.out, "%s-%gs.png" % (run, s)))]
            p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            lines = p.stdout.splitlines()
            trace = [l for l in lines if l.startswith("ads-trace ")]
            with open(os.path.join(args.out, run + ".trace"), "w") as f:
                f.write("\n".join(trace) + "\n")
            summary = [l for l in lines if l.startswith("frames=")]
            print("== %s: %s" % (run, summary[-1] if summary else "no summary (exit %d)" % p.returncode))
            for l in trace:
                print("  " + l)
            ok &= p.returncode == 0 and bool(summary)
            # Every interstitial opportunity (leaving the menu, each pause) left its line.
            interstitials = [l for l in trace if " ad=interstitial " in l]
            if len(interstitials) < 3:
                print("  missing interstitial decisions: %d of 3" % len(interstitials))
                ok = False
            asked = [p for p in ("/ads.json", "/ip", "/geo/127.0.0.1/json/") if p in REQUESTS]
            print("  services asked: %s" % ", ".join(asked))
            db = sqlite3.connect(os.path.join(tmp, run + ".db"))
            region = db.execute("SELECT value FROM prefs WHERE key = ?", (b"IsRussia",)).fetchall()
            db.close()
            print("  IsRussia: %s" % (region[0][0] if region else "not written"))
            if len(asked) < 3 or not region:
                ok = False
        server.shutdown()
    print("screenshots and traces in " + args.out)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
