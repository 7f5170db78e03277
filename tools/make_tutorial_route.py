#!/usr/bin/env python3
"""Writes the tutorial's route (content/templates/TutorialRoute.template.json), instanced by the tutorial
scene: a dirt track north from the start with marker posts, a mud patch and a shallow river across it,
and a text zone before each (a TextTrigger that shows its string-table key on the information panel
the first time the truck drives in)."""
import content_json

TRACK = (0.5, 0.4, 0.27)
MUD = (0.27, 0.19, 0.11)
POST = (0.95, 0.55, 0.1)
# (key, where the zone's centre lies along the track, metres): the drive hint where the truck starts,
# then each hint a few lengths before what it warns of.
ZONES = [("tutoDrive", 0.0), ("tutoMud", 42.0), ("tutoRiver", 98.0)]
MUD_Z, MUD_LENGTH = 66.0, 22.0
RIVER_Z, RIVER_WIDTH = 118.0, 12.0
LENGTH = 160.0


def box(name, pos, scale, color, shader=None):
    fields = {"color": list(color)}
    if shader:
        fields["shader"] = shader
    return {"name": name, "position": list(pos), "scale": list(scale), "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Cube"}}, {"type": "MeshRenderer", "fields": fields}]}


def zone(key, z):
    return {"name": "Zone " + key, "position": [0, 2, z], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [14, 5, 8]}},
        {"type": "TextTrigger", "fields": {"s": key}}]}


def route():
    posts = []
    for i in range(int(LENGTH // 20) + 1):
        for side in (-1, 1):
            posts.append(box("Post", (side * 5.5, 0.6, i * 20.0 + 5), (0.25, 1.2, 0.25), POST))
    return {"name": "TutorialRoute", "children": [
        # Drawn only: the ground's collider carries the truck; the track sits a hair above it.
        box("Track", (0, 0.01, LENGTH / 2 - 10), (7, 0.02, LENGTH + 20), TRACK),
        box("Mud", (0, 0.02, MUD_Z), (7.4, 0.02, MUD_LENGTH), MUD),
        box("River", (0, 0.05, RIVER_Z), (60, 0.1, RIVER_WIDTH), (0.2, 0.42, 0.62, 0.75), "Transparent/Diffuse"),
        {"name": "Posts", "children": posts},
        {"name": "Zones", "children": [zone(k, z) for k, z in ZONES]},
    ]}


if __name__ == "__main__":
    out = content_json.out_dir(__doc__)
    content_json.write(out, "templates/TutorialRoute.template.json", route())
