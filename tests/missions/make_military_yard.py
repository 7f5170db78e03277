#!/usr/bin/env python3
"""Writes tests/missions/content/scenes/MilitaryYard.scene.json and the arrow it sends,
templates/TestArrow.template.json: a small level that stages the second story line. The player's ATV
starts at the origin facing +Z; 30 m ahead lies the swap point; the second vehicle's set-up (the SUV at
z 60, inactive under "State6") waits behind it; the Antonov stands at z 100 and rolls on along +Z once
started; a crate tagged "Temporary" stands off its side. An arrow director beside the road shows the
way while the main camera sees its marker."""
import json
import os

import yard_kit

SWAP_Z = 30
SUV_Z = 60
ANTONOV_Z = 100


def trigger(name, z, comps, size=(8, 6, 8)):
    return {"name": name, "position": [0, 1, z], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size)}}, *comps]}


def vehicle(name, z, steer):
    """A box of a vehicle: the controller without wheels, on a body without gravity, so a test moves it."""
    return {"name": name, "tag": "Player", "position": [0, 1, z], "components": [
        {"type": "BoxCollider", "fields": {"size": [2, 1.5, 4]}},
        {"type": "Rigidbody", "fields": {"mass": 800, "useGravity": False}},
        {"type": "TolvaCarControllerV2", "fields": {"useAccelerometerForSteer": steer,
                                                    "steeringWheelControl": steer}}]}


def scene():
    canvas = yard_kit.canvas()
    pivots = yard_kit.pivots()
    path = [{"name": "Way%d" % i, "id": "way%d" % i, "position": [p[0], 0.5, p[1]]}
            for i, p in enumerate([(3, 5), (2, 15), (0, 28)])]
    director = {"name": "Director", "position": [3, 0.5, 5], "components": [
        {"type": "DirectorScript", "fields": {
            "Path": [{"ref": "way%d" % i} for i in range(len(path))], "Speed": 0.5, "Scale": 2,
            "myColor": [0.1, 0.9, 0.2], "Waiter": 1, "Arrow": {"template": "TestArrow"}}}],
        "children": [{"name": "Probe", "components": [{"type": "ArrowChild", "fields": {}}]}]}
    return {"objects": [
        {"name": "Lighting", "components": [{"type": "SceneLighting", "fields": {"fog": True, "fogDensity": 0.02}}]},
        canvas, *pivots,
        vehicle("ATV", 0, True),
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -10], "components": [
            {"type": "Camera", "fields": {}}, {"type": "AudioListener", "fields": {}}]},
        trigger("SwapPoint", SWAP_Z, [{"type": "MilitaryATVtoSUV", "fields": {}}]),
        {"name": "State6", "children": [{"name": "SUVSetup", "active": False, "children": [
            vehicle("SUV", SUV_Z, False),
            {"name": "SUV Camera", "position": [0, 4, SUV_Z - 10], "components": [
                {"type": "Camera", "fields": {}}, {"type": "AudioListener", "fields": {}}]}]}]},
        trigger("AntonovObj", ANTONOV_Z, [{"type": "AntonScript", "fields": {"roGo": 6}}], size=(10, 6, 10)),
        {"name": "Crate", "tag": "Temporary", "position": [30, 1, ANTONOV_Z], "components": [
            {"type": "BoxCollider", "fields": {}}, {"type": "Rigidbody", "fields": {"mass": 20, "useGravity": False}}]},
        *path, director,
        {"name": "InfoText"},
    ]}


def arrow():
    """The guide arrow: its script and the two visible bars of a chevron."""
    return {"name": "TestArrow", "tag": "GuideArrow", "components": [{"type": "ArrowScript", "fields": {}}],
            "children": [{"name": side, "position": [x, 0, -0.2], "components": [
                {"type": "MeshFilter", "fields": {"primitive": "Cube"}},
                {"type": "MeshRenderer", "fields": {"color": [1, 1, 1], "shader": "Unlit"}}]}
                for side, x in [("Left", -0.3), ("Right", 0.3)]]}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "content")
    write(os.path.join(here, "scenes", "MilitaryYard.scene.json"), scene())
    write(os.path.join(here, "templates", "TestArrow.template.json"), arrow())
