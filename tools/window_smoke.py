#!/usr/bin/env python3
"""The windowed smoke test: the game in a real window on a virtual X server (Xvfb), driven by real X input
events (xdotool), as a player would.

It starts the main menu in a 1280x720 window, resizes the window to 1600x900 and clicks the Career tile
where the canvas rule puts it at the new size (so the layout followed the resize), clicks the tutorial's
card, holds W and checks from --telemetry that the truck moved; then, with W still held, moves the focus
off the window and checks that the truck stops being driven (held keys are released on focus loss);
last, F11 takes the whole screen.

Every step waits for a state the game reports (its log, its telemetry), never for a fixed time, so a
loaded machine only makes it slower. Exit 0 when every check passes; otherwise 1, naming the step, with
the game's log.

    tools/window_smoke.py [--game build/release/app/game] [--keep]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import ui_layout

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SCREEN, START, RESIZED = (2560, 1600), (1280, 720), (1600, 900)


class Failed(Exception):
    pass


class Smoke:
    def __init__(self, game, work):
        self.game, self.work = game, work
        self.log = os.path.join(work, "game.log")
        self.telemetry = os.path.join(work, "telemetry.txt")
        self.xvfb = self.proc = None
        self.env = None

    # ---- the X server and the game

    def start_x(self):
        r, w = os.pipe()
        # -displayfd picks a free display and writes its number once the server takes clients.
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise Failed("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number, SDL_AUDIODRIVER="dummy")
        self.env.pop("WAYLAND_DISPLAY", None)

    def start_game(self):
        args = [self.game, "--scene", "Main", "--store", os.path.join(self.work, "progress.db"), "--log", self.log,
                "--telemetry", self.telemetry, "--size", "%dx%d" % START, "--seed", "1", "--seconds", "300"]
        self.out = open(os.path.join(self.work, "game.out"), "w")
        self.proc = subprocess.Popen(args, env=self.env, stdout=self.out, stderr=subprocess.STDOUT)

    def stop(self):
        for p in (self.proc, self.xvfb):
            if p and p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    def xdo(self, *args):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise Failed("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout.strip()

    # ---- waiting for states

    def wait(self, what, ready, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise Failed("the game ended (exit %d) while waiting for %s" % (self.proc.returncode, what))
            value = ready()
            if value:
                return value
            time.sleep(0.1)
        raise Failed("timed out after %d s waiting for %s" % (timeout, what))

    def log_has(self, text):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return text in f.read()
        except FileNotFoundError:
            return False

    def log_count(self, text):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read().count(text)
        except FileNotFoundError:
            return 0

    def rows(self):
        """Telemetry rows as dicts of the named columns."""
        try:
            with open(self.telemetry) as f:
                lines = [l.split() for l in f if l.strip()]
        except FileNotFoundError:
            return []
        if len(lines) < 2:
            return []
        head = lines[0]
        return [dict(zip(head, l)) for l in lines[1:] if len(l) == len(head)]

    # ---- input

    def click(self, window, x, y):
        self.xdo("mousemove", "--window", window, x, y)
        self.xdo("mousedown", 1)
        time.sleep(0.15)  # a press that lasts a few frames, as a finger's does
        self.xdo("mouseup", 1)

    # ---- the run

    def run(self):
        self.start_x()
        self.start_game()
        self.wait("the main menu", lambda: self.log_has("LastFinished"), 90)
        window = self.wait("the game's window", lambda: self.find_window(), 30)

        self.xdo("windowsize", window, *RESIZED)
        self.wait("the game to see the new size", lambda: self.log_has("window %dx%d" % RESIZED), 30)
        career = ui_layout.centre("Main", "Canvas/PauseMenuIcons/Career", *RESIZED)
        card = ui_layout.centre("Main", "Canvas/List/LevelPanel/Page1/Card 20/Entry", *RESIZED)
        self.click(window, *career)
        # The card reacts once the list has opened; until then a click on it does nothing, so try again.
        deadline = time.monotonic() + 30
        while not self.log_has("SetLevel 2"):
            if time.monotonic() > deadline:
                raise Failed("the Career tile at %s did not open the level list with the tutorial at %s "
                             "(the canvas layout at %dx%d)" % (career, card, *RESIZED))
            self.click(window, *card)
            settle = time.monotonic() + 1.5
            while time.monotonic() < settle and not self.log_has("SetLevel 2"):
                time.sleep(0.1)
        self.wait("the tutorial", lambda: self.log_has('scene "Tutorial" loaded'), 120)
        start = self.wait("the truck's telemetry", lambda: (self.rows() or [None])[-1], 60)

        self.xdo("windowfocus", "--sync", window)
        self.xdo("keydown", "w")
        moved = self.wait("the truck to drive 8 m on a held W",
                          lambda: next((r for r in self.rows() if float(r["z"]) > float(start["z"]) + 8), None), 60)
        print("window smoke: W moved the truck %.1f m in %.1f s" % (float(moved["z"]) - float(start["z"]),
                                                                     float(moved["time"]) - float(start["time"])))

        # Away from the window with W still down at the X server: the game must let go of it.
        root = self.root_window()
        self.xdo("windowfocus", root)
        self.wait("the game to see the focus leave", lambda: self.log_has("window focus lost"), 30)
        # The first row written after the game saw it: the truck's speed as the keys were let go.
        seen = len(self.rows())
        at = self.wait("telemetry after the focus left", lambda: (self.rows()[seen:] or [None])[0], 30)
        later = self.wait("4 s of driving after the focus left",
                          lambda: next((r for r in self.rows() if float(r["time"]) >= float(at["time"]) + 4), None), 60)
        self.xdo("keyup", "w")
        top = max(float(r["speed"]) for r in self.rows() if float(at["time"]) <= float(r["time"]) <= float(later["time"]))
        if not float(later["speed"]) < float(at["speed"]) - 2 or top > float(at["speed"]) + 3:
            raise Failed("the truck kept being driven after the window lost the focus with W held: speed %s, "
                         "then %s (top %.1f) 4 s later" % (at["speed"], later["speed"], top))
        print("window smoke: focus left with W held; speed %s fell to %s" % (at["speed"], later["speed"]))

        # F11 takes the whole screen, and the canvas the new size. (Leaving fullscreen again is not checked:
        # without a window manager SDL keeps reporting the fullscreen size after the window shrinks back.)
        self.xdo("windowfocus", "--sync", window)
        self.wait("the game to see the focus back", lambda: self.log_count("window focus gained") >= 2, 30)
        self.xdo("key", "F11")
        self.wait("fullscreen", lambda: self.log_has("window %dx%d" % SCREEN), 30)
        print("window smoke: F11 went fullscreen (%dx%d)" % SCREEN)

    def find_window(self):
        r = subprocess.run(["xdotool", "search", "--name", "Offroad Truck"], env=self.env, capture_output=True,
                           text=True)
        ids = r.stdout.split()
        return ids[0] if ids else None

    def root_window(self):
        r = subprocess.run(["xwininfo", "-root"], env=self.env, capture_output=True, text=True, check=True)
        for line in r.stdout.splitlines():
            if "Window id:" in line:
                return line.split("Window id:")[1].split()[0]
        raise Failed("no root window")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "game"))
    ap.add_argument("--keep", action="store_true", help="keep the run's folder (log, telemetry, store)")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="window_smoke_")
    smoke = Smoke(os.path.abspath(a.game), work)
    began = time.monotonic()
    try:
        smoke.run()
        print("window smoke: ok in %.0f s" % (time.monotonic() - began))
        return 0
    except (Failed, subprocess.SubprocessError, OSError) as e:
        print("window smoke: FAILED: %s" % e)
        for name in ("game.log", "game.out"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                print("---- " + name)
                with open(path, errors="replace") as f:
                    print(f.read()[-4000:])
        return 1
    finally:
        smoke.stop()
        if a.keep:
            print("window smoke: run kept in " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
