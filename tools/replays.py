#!/usr/bin/env python3
"""The regression net: recorded headless runs that must replay with identical per-second state hashes.

  tools/replays.py check  [--game build/release/app/game]   replay every recording; exit 1 on a difference
  tools/replays.py record [--game ...] [NAME ...]            record them again (all, or the named ones)

The runs are listed in tests/replays/runs.json: the scene, seed, length, input script and the saved
settings the run starts from (written into a fresh store to record from, as a player's store would hold
them). A recording carries that store's contents, so a replay needs nothing but its file.
A change that alters the simulation on purpose records them again and says why."""
import argparse
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DIR = os.path.join(ROOT, "tests", "replays")


def make_store(path, prefs):
    # The game's store layout: blob keys, kind 0 = int, 1 = float.
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) "
               "WITHOUT ROWID")
    for k, v in prefs.items():
        db.execute("INSERT INTO prefs VALUES(?, ?, ?)", (k.encode(), 1 if isinstance(v, float) else 0, v))
    db.commit()
    db.close()


def run(game, args):
    return subprocess.run([game] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=ROOT)


def record(game, args, prefs):
    with tempfile.TemporaryDirectory() as tmp:
        store = os.path.join(tmp, "progress.db")
        make_store(store, prefs)
        return run(game, ["--store", store] + args)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["check", "record"])
    ap.add_argument("names", nargs="*")
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "game"))
    a = ap.parse_args()
    with open(os.path.join(DIR, "runs.json")) as f:
        runs = json.load(f)["runs"]
    failed = 0
    for r in runs:
        if a.names and r["name"] not in a.names:
            continue
        path = os.path.join(DIR, r["name"] + ".replay")
        if a.mode == "record":
            p = record(a.game, ["--headless", "--scene", r["scene"], "--seed", str(r["seed"]), "--seconds",
                                str(r["seconds"]), "--input", os.path.join(ROOT, r["input"]), "--record", path],
                       r.get("prefs", {}))
        else:
            p = run(a.game, ["--replay", path])
        summary = p.stdout.strip().splitlines()
        line = summary[0] if a.mode == "check" and summary else (summary[-1] if summary else "")
        ok = p.returncode == 0
        failed += not ok
        print("%-24s %s %s" % (r["name"], "ok  " if ok else "FAIL", line))
        if not ok:
            sys.stdout.write(p.stderr[-2000:])
    if failed:
        print("%d of the recordings do not replay" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
