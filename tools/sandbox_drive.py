#!/usr/bin/env python3
"""Drives every vehicle of the sandbox level headless with the input scripts in tests/level/drives and
prints what the telemetry shows: top speed against maxRec and the gears in Normal mode, the High cap
and the slope climb, Reverse, the idle-brake stop and the lowest up vector (roll-over).

  tools/sandbox_drive.py [--game build/release/app/game] [--shots DIR]

Each run starts in free mode with the vehicle chosen through a fresh store ("GameMode" 1, "FreeCarNo").
With --shots it also writes the chase view at 2 s and 10 s of the Normal run of each vehicle."""
import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DRIVES = os.path.join(ROOT, "tests", "level", "drives")
VEHICLES = ["Truck", "SixWheelTruck", "Jeep", "ATV"]
MAX_REC = {}  # filled from the templates
SLOPE_Z = 160  # the slope's foot (tools/make_sandbox.py)
SECONDS = {"normal": 30, "coast": 40, "steer": 26, "reverse": 30, "slope": 90}


def read_max_rec():
    import json
    for v in VEHICLES:
        with open(os.path.join(ROOT, "content", "templates", v + ".template.json")) as f:
            t = json.load(f)
        ctl = next(c for c in t["components"] if c["type"] == "TolvaCarControllerV2")
        MAX_REC[v] = ctl["fields"]["maxspeed"]


def make_store(path, car):
    # The game's store layout: blob keys, kind 0 = int.
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) "
               "WITHOUT ROWID")
    # Steering by the left/right controls, so the arrow keys give full lock.
    for k, v in (("GameMode", 1), ("FreeCarNo", car), ("Quality", 3), ("SteerMethod", 2)):
        db.execute("INSERT INTO prefs VALUES(?, 0, ?)", (k.encode(), v))
    db.commit()
    db.close()


def run(game, car, drive, shots=None):
    with tempfile.TemporaryDirectory() as tmp:
        store, tele = os.path.join(tmp, "s.db"), os.path.join(tmp, "t.txt")
        make_store(store, car)
        cmd = [game, "--headless", "--scene", "Forest", "--seconds", str(SECONDS[drive]), "--seed", "1",
               "--store", store, "--input", os.path.join(DRIVES, drive + ".txt"), "--telemetry", tele]
        for t, p in shots or []:
            cmd += ["--screenshot", "%g:%s" % (t, p)]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(tele) as f:
            head = f.readline().split()
            rows = [dict(zip(head, line.split())) for line in f]
    for r in rows:
        for k in r:
            if k not in ("vehicle", "mode"):
                r[k] = float(r[k])
    return rows


def gears(rows):
    seq = []
    for r in rows:
        g = int(r["gear"]) + 1
        if not seq or seq[-1] != g:
            seq.append(g)
    return seq


def dist(a, b):
    return ((a["x"] - b["x"]) ** 2 + (a["z"] - b["z"]) ** 2) ** 0.5


def between(rows, t0, t1):
    return [r for r in rows if t0 <= r["time"] <= t1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "game"))
    ap.add_argument("--shots")
    a = ap.parse_args()
    read_max_rec()
    for car, name in enumerate(VEHICLES):
        shots = None
        if a.shots:
            os.makedirs(a.shots, exist_ok=True)
            shots = [(t, os.path.join(a.shots, "%s_%ds.png" % (name, t))) for t in (2, 10)]
        n = run(a.game, car, "normal", shots)
        drive = between(n, 0, 18.6)
        top = max(r["speed"] for r in drive)
        reached = next((r["time"] for r in drive if r["speed"] >= MAX_REC[name] - 0.5), None)
        held = between(n, 24, 99)
        print("%-13s Normal: maxRec %g, top %.1f%s, gears %s; braked and released: moved %.2f m from 24 s to %g s; "
              "lowest up %.3f" % (
                  name, MAX_REC[name], top, " (reached at %.1f s)" % reached if reached else " (not reached)",
                  " ".join(map(str, gears(drive))), dist(held[0], held[-1]), held[-1]["time"],
                  min(r["upY"] for r in n)))
        c = run(a.game, car, "coast")
        rest = next((r["time"] for r in c if r["time"] > 6 and r["speed"] < 0.5), None)
        print("%-13s Coast: speed %.1f when the pedals are released at 6 s; at rest (speed < 0.5) at %s s" % (
            name, between(c, 6, 6)[0]["speed"], "%.1f" % rest if rest else "never"))
        s = run(a.game, car, "steer")
        bend = between(s, 17.5, 20.5)
        print("%-13s Steer: speed %.1f going into the full-lock S-bend, %.1f at most in it; lowest up %.3f" % (
            name, bend[0]["speed"], max(r["speed"] for r in bend), min(r["upY"] for r in s)))
        r = run(a.game, car, "reverse")
        back = between(r, 13, 19)
        print("%-13s Reverse: top %.1f, mode %s; stopped at %.2f; lowest up %.3f" % (
            name, max(x["speed"] for x in back), back[-1]["mode"], r[-1]["speed"], min(x["upY"] for x in r)))
        h = run(a.game, car, "slope")
        flat = [x for x in h if x["z"] < SLOPE_Z - 5]
        face = [x for x in h if SLOPE_Z <= x["z"] <= SLOPE_Z + 36]
        top = next((x for x in h if x["y"] >= 13), None)
        print("%-13s High: top %.1f on the flat, %.1f on the slope, gear %s; lowest up on the slope %.3f; %s" % (
            name, max(x["speed"] for x in flat), max(x["speed"] for x in face) if face else 0,
            " ".join(map(str, gears(h))), min(x["upY"] for x in face) if face else 1,
            "on the plateau (%.1f m up) at %g s" % (top["y"], top["time"]) if top else "never reached the plateau"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
