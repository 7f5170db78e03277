#!/usr/bin/env python3
"""Writes tests/missions/content/scenes/StoryYard.scene.json: the rescue story line as one small level.
The mission's two halves sit under "Mission": the way out (the trigger that starts the bleed timer, the
rock fall, the jeep hook and the hand-over with its marker, then the return trigger) and the way back
(the finish, and the remover with a floating log in it). Zones are 30 m apart along +X, so that one test
drives through them in order."""
import json
import os

import yard_kit

ZONES = {"outbound": 30, "rock": 60, "hook": 90, "handover": 120, "return": 150, "finish": 180, "remover": 210}
BLEED_SECONDS = 40
MARKER = [0, 0, 40]  # the hand-over's marker, from its zone


def zone(name, x, comps, children=(), size=(8, 6, 8)):
    return {"name": name, "position": [x, 1, 0], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size)}}, *comps], "children": list(children)}


def bleed_canvas():
    """The dormant bleed timer and its bar."""
    return {"name": "BleedCanvas", "children": [
        {"name": "BleedDisplay", "active": False, "components": [
            {"type": "TarikBleeds", "fields": {"Bleeding": BLEED_SECONDS, "BleedIcon": {"ref": "bleedBar"}}}],
         "children": [{"name": "BleedBar", "id": "bleedBar", "components": [{"type": "Image", "fields": {}}]}]}]}


def truck():
    """The player's box truck; the cargo part that the hand-over shows rides on it."""
    return {"name": "Truck", "tag": "Player", "position": [5, 1, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [2, 1, 4]}},
        {"type": "Rigidbody", "fields": {"mass": 1000, "useGravity": False}},
        {"type": "TolvaCarControllerV2", "fields": {}}], "children": [
        {"name": "KasaHemmt", "position": [0, 1, -1.5], "children": [{"name": "Kasa", "active": False}]}]}


def way_out():
    x = ZONES
    return {"name": "WayOut", "children": [
        zone("OutboundZone", x["outbound"], [{"type": "LevelTarikSave", "fields": {"Return": False}}]),
        zone("RockZone", x["rock"], [{"type": "FellRockTarik", "fields": {}}]),
        zone("HookZone", x["hook"], [{"type": "LineRenderer", "fields": {}},
                                     {"type": "TarikJipCekici", "fields": {"Car": {"ref": "jeep"}}}]),
        {"name": "HandOver", "children": [
            {"name": "HandOverSign", "active": False},
            zone("HandOverZone", x["handover"], [{"type": "TarikHemmt", "fields": {}}],
                 children=[{"name": "HandOverMarker", "position": MARKER, "rotation": [0, 90, 0]}])]},
        zone("ReturnZone", x["return"], [{"type": "LevelTarikSave", "fields": {"Return": True}}])]}


def way_back():
    x = ZONES
    return {"name": "WayBack", "active": False, "children": [
        zone("FinishZone", x["finish"], [{"type": "Level1_2Fin", "fields": {}}]),
        zone("RemoverZone", x["remover"], [{"type": "TrunkDestroyer", "fields": {}}]),
        {"name": "FloatingLog", "tag": "Temporary", "position": [x["remover"], 1, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 3]}},
            {"type": "Rigidbody", "fields": {"mass": 80, "useGravity": False}},
            {"type": "SwimmableObjects", "fields": {}}]}]}


def scene():
    x = ZONES
    pivots = yard_kit.pivots()
    return {"objects": [
        yard_kit.canvas(dark_first=True), bleed_canvas(), truck(), *pivots,
        {"name": "Mission", "children": [way_out(), way_back()]},
        # The rock above the road, held until the rock zone lets it go.
        {"name": "DusecekKaya", "position": [x["rock"] + 10, 12, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [2, 2, 2]}},
            {"type": "Rigidbody", "fields": {"mass": 500, "isKinematic": True}},
            {"type": "AudioSource", "fields": {}}]},
        # The sunken jeep: hooked at the hook zone, gone at the hand-over.
        {"name": "JeepSink", "id": "jeep", "position": [x["hook"], 1, -12], "components": [
            {"type": "BoxCollider", "fields": {"size": [1.8, 1.5, 4]}},
            {"type": "Rigidbody", "fields": {"mass": 300, "isKinematic": True, "useGravity": False}},
            {"type": "ConfigurableJoint", "fields": {}}]},
        # The crane comes with the next step of the mission.
        {"name": "State3", "children": [{"name": "CraneStep", "active": False, "children": [
            {"name": "myCrane", "position": [x["hook"], 14, -12]}]}]},
        {"name": "KillThisMist", "position": [x["hook"] + 10, 1, 0]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10], "components": [
            {"type": "Camera", "fields": {}}]},
    ]}


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "content", "scenes", "StoryYard.scene.json"), "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
