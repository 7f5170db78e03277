#!/usr/bin/env python3
"""Writes tests/missions/content/scenes/ScienceYard.scene.json and the templates it builds on: a flat yard
where the truck, towing the trailer, drives north into the trailer drop, is put down beside the dropped
trailer, and drives on into the earthquake.

The truck and the trailers are the shipped templates (content/templates/Truck, Trailer, DroppedTrailer)
without their models, sounds and effect templates, which live outside the tests' content folder:
written here as PlainTruck, PlainTrailer and PlainDroppedTrailer, so the bodies, wheels, joint and
controller are the shipped ones. Run it after changing those templates (or this yard) and commit what
it writes."""
import copy
import json
import os

import yard_kit

HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED = os.path.normpath(os.path.join(HERE, "..", "..", "content", "templates"))
OUT = os.path.join(HERE, "content")

TOW_OFFSET = -6.55  # the trailer's origin behind the truck's when hitched (tools/make_trailer.py)
DROP_Z = 30  # the drop zone's centre, north of the start
QUAKE_Z = 75
MARKER = (8, 0.4, 50)  # where the drop puts the truck, facing north


def shipped(name):
    with open(os.path.join(SHIPPED, name + ".template.json")) as f:
        return json.load(f)


def is_reference_outside(value):
    """An asset or template named by a field: none of them is in the tests' content."""
    if isinstance(value, dict):
        return "asset" in value or "template" in value
    if isinstance(value, list):
        return any(is_reference_outside(v) for v in value)
    return False


def plain(node):
    """The object tree without assets and template references: a nested template instance is written
    out in its place (its own tree, as the parser builds it), fields naming an asset or a template go."""
    if "template" in node:
        assert "overrides" not in node and "children" not in node, node
        inner = plain(shipped(node["template"]))
        for k in ("name", "id", "tag", "layer", "active", "position", "rotation", "scale"):
            if k in node:
                inner[k] = node[k]
        return inner
    out = copy.deepcopy(node)
    for c in out.get("components", []):
        fields = c.get("fields", {})
        for k in [k for k, v in fields.items() if is_reference_outside(v)]:
            del fields[k]
    out["children"] = [plain(c) for c in node.get("children", [])]
    if not out["children"]:
        del out["children"]
    return out


def zone(name, at, size, comps, children):
    return {"name": name, "position": list(at), "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size)}}, *comps],
        "children": children}


def scene():
    drop = zone("TrailerDrop", (0, 1, DROP_Z), (10, 6, 4), [
        {"type": "LevelScienceTrailerDrop", "fields": {"RealTrailer": {"ref": "towed"}, "Darker": "darkPanel"}}], [
        # The dropped trailer behind the marker, hitched to nothing; the marker 20 m ahead.
        {"template": "PlainDroppedTrailer", "name": "DroppedTrailer", "active": False,
         "position": [MARKER[0], MARKER[1] - 1, MARKER[2] - DROP_Z + TOW_OFFSET]},
        {"name": "TruckMark", "position": [MARKER[0], MARKER[1] - 1, MARKER[2] - DROP_Z]}])
    quake = zone("EarthQuake", (MARKER[0], 1, QUAKE_Z), (10, 6, 4), [
        {"type": "AudioSource", "fields": {"loop": True, "playOnAwake": False}},
        {"type": "LevelScienceEarthQuake", "fields": {"Shaker": 0.0}}], [
        # Child 0: the camera's viewpoint, off to the side above the truck, looking at the rock.
        {"name": "QuakeView", "active": False, "position": [-14, 7, -10], "rotation": [20, 50, 0]},
        {"name": "Dust", "active": False, "position": [12, -1, 10], "components": [
            {"type": "ParticleSystem", "fields": {"emissionRate": 40.0, "startSize": 1.5, "startLifetime": 3.0,
                                                  "startColor": [0.6, 0.55, 0.45, 0.4], "coneAngle": 60.0}}]}])
    return {"objects": [
        yard_kit.canvas(dark_id="darkPanel"),
        {"name": "Ground", "position": [0, -0.5, 40], "components": [
            {"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
        {"template": "PlainTruck", "id": "truck", "name": "Truck", "position": [0, 0.4, 0]},
        {"template": "PlainTrailer", "id": "towed", "name": "Trailer", "position": [0, 0.4, TOW_OFFSET],
         "overrides": {"ConfigurableJoint.connectedBody": {"ref": "truck", "component": "Rigidbody"}}},
        drop,
        quake,
        # What the quake breaks: a collider that goes, and the rock that wobbles, breaks loose and falls.
        {"name": "EraseRock", "position": [20, 3, QUAKE_Z + 10], "components": [
            {"type": "MeshCollider", "fields": {}}]},
        {"name": "ShakeRock", "position": [20, 5, QUAKE_Z + 10], "components": [
            {"type": "MeshCollider", "fields": {}},
            {"type": "SphereCollider", "fields": {"radius": 1.5}},
            {"type": "Rigidbody", "fields": {"mass": 5000, "isKinematic": True}},
            {"type": "AudioSource", "fields": {"playOnAwake": False}}]},
        {"name": "InfoText"},
        {"name": "GUIEngine"},  # the wheels tell the engine's heat about water; there is none here
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -16], "components": [
            {"type": "Camera", "fields": {}}, {"type": "Kamera", "fields": {}},
            {"type": "SmoothFollow", "fields": {"distance": 12.0, "height": 5.0}}]},
    ]}


def write(relative, value):
    path = os.path.join(OUT, relative)
    with open(path, "w") as f:
        json.dump(value, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    for name in ("Truck", "Trailer", "DroppedTrailer"):
        t = plain(shipped(name))
        write("templates/Plain%s.template.json" % name, t)
    write("scenes/ScienceYard.scene.json", scene())
