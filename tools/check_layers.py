#!/usr/bin/env python3
"""Checks every quoted #include of the sources against the layer table in the README ("Layers" under
the layout): a file in a folder may include its own folder and the folders its row names, nothing else.
A folder with sources but no row fails too, so a new folder states its place before it lands.

  tools/check_layers.py            prints each include against the table and exits 1 if there is one"""
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ROW = re.compile(r"^\|\s*`([\w/*]+)`\s*\|(.*)\|\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_table():
    """{folder: [allowed patterns]} from the README's layer table."""
    with open(os.path.join(ROOT, "README.md")) as f:
        text = f.read()
    start = text.find("\n### Layers")
    if start < 0:
        sys.exit("check_layers: README.md has no \"### Layers\" table")
    rules = {}
    for line in text[start + 1:].splitlines()[1:]:
        if line.startswith("#"):
            break
        m = ROW.match(line)
        if m:
            rules[m.group(1)] = re.findall(r"`([\w/*]+)`", m.group(2))
    return rules


def matches(pattern, folder):
    if pattern.endswith("/*"):
        return folder == pattern[:-2] or folder.startswith(pattern[:-1])
    return folder == pattern


def folder_of(path, rules):
    """The table row a file or include path falls under: the longest folder prefix with a row."""
    parts = os.path.dirname(path).split("/")
    for n in range(len(parts), 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in rules:
            return candidate
    return os.path.dirname(path)


def main():
    rules = read_table()
    files = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.cpp", "*.h"],
                           cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    faults = []
    for path in files:
        home = folder_of(path, rules)
        if home not in rules:
            faults.append("%s: the folder %s has no row in the layer table" % (path, home))
            continue
        with open(os.path.join(ROOT, path), errors="replace") as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            if "/" not in inc:
                continue  # a neighbour in the same folder
            target = folder_of(inc, rules)
            if target == home or any(matches(p, target) for p in rules[home]):
                continue
            line = text[:text.find('"%s"' % inc)].count("\n") + 1
            faults.append("%s:%d: includes %s, but %s may include only %s" % (
                path, line, inc, home, ", ".join(rules[home]) or "itself"))
    for fault in faults:
        print(fault)
    print("layer check: %d files, %d faults" % (len(files), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
