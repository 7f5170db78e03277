#!/usr/bin/env python3
"""Runs every content generator.

  tools/make_content.py           write what they make under content/
  tools/make_content.py --check   make it in a scratch folder and compare with content/: exit 1, listing
                                  the files, when a committed file differs or is missing

A PNG whose bytes differ but whose header and pixels are the same (another zlib compresses differently)
counts as the same, with a note."""
import argparse
import os
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "content"))
GENERATORS = ["make_models.py", "make_combat_models.py", "make_terrain_maps.py", "make_sandbox.py",
              "make_menu_content.py", "make_ads_content.py", "vehicle_templates.py", "make_placeholder_levels.py",
              "make_tutorial_route.py", "make_sounds.py", "make_effects.py", "make_trailer.py"]


def run_all(out):
    """Runs the generators side by side; returns the ones that failed, with their error output."""
    procs = [(g, subprocess.Popen([sys.executable, os.path.join(HERE, g), "--out", out],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)) for g in GENERATORS]
    failed = []
    for g, p in procs:
        text = p.communicate()[0].decode(errors="replace")
        if p.returncode != 0:
            failed.append((g, text))
    return failed


def png_pixels(data):
    """The header and the inflated image data of a PNG, or None when it is no PNG we can read."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    pos, header, idat = 8, None, b""
    while pos + 8 <= len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    try:
        return header, zlib.decompress(idat)
    except zlib.error:
        return None


def compare(made, committed):
    """(differing or missing files, notes), as paths under content/."""
    differ, notes = [], []
    for folder, _, files in os.walk(made):
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), made)
            theirs = os.path.join(committed, rel)
            if not os.path.exists(theirs):
                differ.append((rel, "missing"))
                continue
            with open(os.path.join(folder, name), "rb") as f:
                a = f.read()
            with open(theirs, "rb") as f:
                b = f.read()
            if a == b:
                continue
            if rel.endswith(".png") and png_pixels(a) is not None and png_pixels(a) == png_pixels(b):
                notes.append("%s: same pixels, other compressed bytes" % rel)
                continue
            differ.append((rel, "differs"))
    return sorted(differ), notes


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="compare with content/ instead of writing there")
    check = ap.parse_args().check
    with tempfile.TemporaryDirectory() as scratch:
        out = scratch if check else CONTENT
        failed = run_all(out)
        for g, text in failed:
            print("content: tools/%s failed:\n%s" % (g, text), file=sys.stderr)
        if failed:
            return 1
        if not check:
            return 0
        differ, notes = compare(scratch, CONTENT)
    for n in notes:
        print("content: note: " + n)
    if differ:
        print("content: the generators do not make what is committed (run tools/make_content.py and commit):")
        for rel, why in differ:
            print("  content/%s: %s" % (rel, why))
        return 1
    print("content: every generated file matches content/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
