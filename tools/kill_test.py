#!/usr/bin/env python3
"""Kills the headless game with SIGKILL during its first start, then checks what the next full start makes of
the store: every first-run setting present with its first-run value, no earlier progress lost, the store
never taken for damaged. Then runs a start under a file-size limit: the game must report it and run on.

  tools/kill_test.py [--game build/release/app/game] [--kills 60] [--seed 1]

Each round seeds a fresh store with progress (as a player who finished levels before the settings existed
would have it), kills one or two starts on it and finishes with a full start. Most kills land in the few
milliseconds where the first-run settings are written (timed from the log line the start-up scene prints
just before them); the rest anywhere in the start, store creation included."""
import argparse
import os
import random
import resource
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# Progress written before the first kill; it must survive every round unchanged.
PROGRESS = {"LastFinished": (0, 43), "Challange31": (1, 87.5)}
# The start-up scene has loaded: its first frame, which writes the first-run settings, follows.
WINDOW_MARK = b'scene "Start" loaded'
FIRST_RUN_KEYS = ["Quality", "QualityMax", "Audio", "Vibration", "Sensitivity", "SteerMethod", "LastShow"]


def game_args(game, store):
    return [game, "--headless", "--seconds", "12", "--store", store]


def seed_store(path):
    # The game's store layout: blob keys, kind 0 = int, 1 = float; WAL as the game keeps it.
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) "
               "WITHOUT ROWID")
    for key, (kind, value) in PROGRESS.items():
        db.execute("INSERT INTO prefs VALUES(?, ?, ?)", (key.encode(), kind, value))
    db.commit()
    db.close()


def read_store(path):
    # Read-only, so checking a store never recovers or checkpoints it on the game's behalf.
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    try:
        if db.execute("PRAGMA quick_check").fetchone()[0] != "ok":
            raise RuntimeError("quick_check fails")
        return {bytes(k).decode(): (kind, v) for k, kind, v in db.execute("SELECT key, kind, value FROM prefs")}
    finally:
        db.close()


def full_start(game, store):
    p = subprocess.run(game_args(game, store), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if p.returncode != 0:
        raise RuntimeError(f"full start exited with {p.returncode}: {p.stderr.decode(errors='replace')}")
    return p.stderr.decode(errors="replace")


def wait_for_mark(p):
    for line in p.stderr:
        if WINDOW_MARK in line:
            return


def first_run_window(game, tmp):
    """Seconds after the mark by which the first-run settings have reached the file: the last time the
    store's WAL grew, watched over a few undisturbed starts (the game writes nothing else that early)."""
    ends = []
    for i in range(3):
        store = os.path.join(tmp, f"window{i}.db")
        seed_store(store)
        p = subprocess.Popen(game_args(game, store), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wait_for_mark(p)
        start = time.perf_counter()
        size, last = None, 0.0
        while p.poll() is None and time.perf_counter() - start < 0.05:
            try:
                now = os.stat(store + "-wal").st_size
            except FileNotFoundError:
                continue
            if now != size:
                size, last = now, time.perf_counter() - start
        p.stderr.close()
        p.wait()
        ends.append(last)
    return max(ends)


def killed_start(game, store, rng, run_seconds, window):
    """Starts the game and SIGKILLs it; returns where the kill was aimed and whether it landed."""
    p = subprocess.Popen(game_args(game, store), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        if rng.random() < 0.75:
            aim = "window"
            wait_for_mark(p)
            deadline = time.perf_counter() + rng.uniform(0, window)
            while time.perf_counter() < deadline:
                pass  # sleep() overshoots a window this short
        else:
            aim = "start"
            time.sleep(rng.uniform(0, run_seconds))
        p.send_signal(signal.SIGKILL)
    finally:
        p.stderr.close()
        p.wait()
    return aim, p.returncode == -signal.SIGKILL


def classify(path, expected):
    """What a kill left behind: none, some or all of the first-run settings."""
    if not os.path.exists(path):
        return "none"
    found = read_store(path)
    present = sum(1 for k in expected if k in found)
    return "none" if present == 0 else "all" if present == len(expected) else "partial"


def file_size_limit(game, tmp):
    """A start whose store cannot grow: the game must run to its end, report the failure once, and keep the
    earlier progress; the next start without the limit writes the first-run settings."""
    store = os.path.join(tmp, "limited.db")
    seed_store(store)
    # A checkpointed store: a limit of one page lets it be read but never take a commit.
    sqlite3.connect(store).execute("PRAGMA wal_checkpoint(TRUNCATE)").close()
    limit = 4096

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    p = subprocess.run(game_args(game, store), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                       preexec_fn=limited)
    err = p.stderr.decode(errors="replace")
    problems = []
    if p.returncode != 0:
        problems.append(f"exit {p.returncode} (signal {-p.returncode})" if p.returncode < 0 else
                        f"exit {p.returncode}")
    store_errors = [line for line in err.splitlines() if line.startswith("[error] Store:")]
    if len(store_errors) != 1:
        problems.append(f"{len(store_errors)} store error lines, not 1: {store_errors[:3]}")
    full_start(game, store)
    found = read_store(store)
    for key, value in PROGRESS.items():
        if found.get(key) != value:
            problems.append(f"{key} reads {found.get(key)} after the limited start, not {value}")
    missing = [k for k in FIRST_RUN_KEYS if k not in found]
    if missing:
        problems.append(f"the next start left {missing} unwritten")
    return problems, store_errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "game"))
    ap.add_argument("--kills", type=int, default=60)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    began = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        # The reference: an undisturbed first start on a seeded store gives the first-run values.
        ref = os.path.join(tmp, "reference.db")
        seed_store(ref)
        t0 = time.monotonic()
        full_start(a.game, ref)
        run_seconds = time.monotonic() - t0
        reference = read_store(ref)
        window = 1.5 * first_run_window(a.game, tmp)
        expected = {k: reference[k] for k in FIRST_RUN_KEYS if k in reference}
        if sorted(expected) != sorted(FIRST_RUN_KEYS):
            print(f"kill test: the undisturbed first start wrote {sorted(expected)}, not {FIRST_RUN_KEYS}")
            return 1

        failures = []
        aims = {"window": 0, "start": 0}
        left = {"none": 0, "partial": 0, "all": 0}
        landed = kills = rounds = 0
        while kills < a.kills:
            rounds += 1
            store = os.path.join(tmp, f"round{rounds}", "progress.db")
            os.mkdir(os.path.dirname(store))
            seed_store(store)
            for _ in range(min(rng.choice([1, 1, 2]), a.kills - kills)):
                aim, hit = killed_start(a.game, store, rng, run_seconds, window)
                kills += 1
                aims[aim] += 1
                landed += hit
                left[classify(store, expected)] += 1
            try:
                full_start(a.game, store)
                found = read_store(store)
            except (RuntimeError, sqlite3.Error, subprocess.TimeoutExpired) as e:
                failures.append(f"round {rounds}: {e}")
                continue
            for key, value in list(expected.items()) + list(PROGRESS.items()):
                if found.get(key) != value:
                    failures.append(f"round {rounds}: {key} reads {found.get(key)}, expected {value}")
            aside = [f for f in os.listdir(os.path.dirname(store)) if ".bad-" in f]
            if aside:
                failures.append(f"round {rounds}: the store was taken for damaged: {aside}")

        limit_problems, limit_lines = file_size_limit(a.game, tmp)

    print(f"kill test: {kills} kills in {rounds} rounds ({aims['window']} in the first-run window, "
          f"{window * 1000:.1f} ms after the start-up scene loads, "
          f"{aims['start']} anywhere in the start; {landed} before the game ended), "
          f"{time.monotonic() - began:.1f} s")
    print(f"  after a kill the store held none of the first-run settings {left['none']} times, all of them "
          f"{left['all']}, part of them {left['partial']}")
    print(f"  file-size limit: {limit_lines[0] if len(limit_lines) == 1 else len(limit_lines)}")
    for f in failures + ["file-size limit: " + p for p in limit_problems]:
        print("  FAIL " + f)
    if left["partial"]:
        print(f"  FAIL {left['partial']} kills left part of the first-run settings")
    ok = not failures and not limit_problems and not left["partial"]
    print("ok" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
