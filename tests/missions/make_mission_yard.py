#!/usr/bin/env python3
"""Writes tests/missions/content/scenes/MissionYard.scene.json: a small level that stages the finish and
fail triggers, a turret with its zone, a blast with its debris, a missile trigger for the roof
launcher of a box truck, the towing level's final delivery and the sunken jeep's release, and a rock
that knocks the truck's cargo off, each zone 30 m from the next along +X, so that one test drives through them all."""
import json
import os

import yard_kit

ZONES = {"fail": 30, "lake": 60, "finish": 90, "lightning": 120, "turret": 150, "blast": 180, "missiles": 210,
         "delivery": 240, "release": 270, "cargo": 300}


def zone(name, x, comps, children=(), size=(8, 6, 8)):
    return {"name": name, "position": [x, 1, 0], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size)}}, *comps], "children": list(children)}


def scene():
    canvas = yard_kit.canvas()
    truck = {"name": "Truck", "tag": "Player", "position": [5, 1, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [2, 1, 4]}},
        {"type": "Rigidbody", "fields": {"mass": 1000, "useGravity": False}},
        {"type": "TolvaCarControllerV2", "fields": {}}], "children": [
        {"name": "car_roof_mod6B_Launcher", "position": [0, 1, 0], "components": [
            {"type": "MissileLauncher", "fields": {"Count": 2, "Missile": {"template": "TestMissile"},
                                                   "Dots": [{"ref": "dot"}]}}],
         "children": [{"name": "Dot", "id": "dot", "position": [0, 0.3, 0.5]}]},
        # Two crates behind the cab, each on a body of its own, loaded while their group rides the truck.
        {"name": "Cargo", "position": [0, 0, -4], "children": [
            {"name": "Crate%d" % i, "position": [i * 1.05, 0, 0], "components": [
                {"type": "BoxCollider", "fields": {}},
                {"type": "Rigidbody", "fields": {"mass": 50, "useGravity": False}},
                {"type": "Yukler", "fields": {}}]} for i in range(2)]}]}
    tree = {"name": "LakeTree", "position": [60, 1, 12], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": False}}, {"type": "BoxCollider", "fields": {}},
        {"type": "ConfigurableJoint", "id": "lakeJoint", "fields": {}}]}
    turret = {"name": "Gun", "id": "gun", "position": [150, 12, 20], "components": [
        {"type": "Turret", "fields": {"Bullet": {"template": "TestBullet"}}}]}
    debris = [{"name": "Debris%d" % i, "id": "debris%d" % i, "position": [180 + i, 1, 3], "components": [
        {"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}},
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}}]} for i in range(3)]
    pivots = yard_kit.pivots()
    return {"objects": [
        canvas, truck, *pivots, tree, turret, *debris,
        {"name": "TruckHookMsg", "components": [{"type": "Makara", "fields": {}}],
         "children": [{"name": "CarHook"}, {"name": "TreeHook"}]},
        {"name": "InfoText"},
        {"name": "CarDamage"},
        zone("FailZone", ZONES["fail"], [{"type": "LevelFailer", "fields": {}}]),
        zone("LakeZone", ZONES["lake"], [{"type": "Level1LakeGame", "fields": {"myAgac": {"ref": "lakeJoint"}}}]),
        zone("FinishZone", ZONES["finish"], [{"type": "Level1_2Fin", "fields": {}}]),
        zone("LightningZone", ZONES["lightning"], [
            {"type": "AudioSource", "fields": {}},
            {"type": "ElectirctyDisas", "fields": {"Lightn": {"template": "Spark"}, "Fire": {"template": "Spark"}}}]),
        zone("TurretZone", ZONES["turret"], [{"type": "TurretArea", "fields": {"myTurret": {"ref": "gun"}}}]),
        zone("BlastZone", ZONES["blast"], [
            {"type": "AudioSource", "fields": {}},
            {"type": "ExplosionBig", "fields": {"force": 200000, "radius": 10,
                                                "myObjects": [{"ref": "debris%d" % i} for i in range(3)]}}],
             children=[{"name": "Fireball", "active": False}]),
        zone("MissileZone", ZONES["missiles"], [{"type": "MissileTrigger", "fields": {}}]),
        *delivery(ZONES["delivery"]),
        *release(ZONES["release"]),
        {"name": "Rock", "position": [ZONES["cargo"], 1, -4], "components": [
            {"type": "BoxCollider", "fields": {"size": [3, 3, 1.5]}}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10], "components": [
            {"type": "Camera", "fields": {}}]},
    ]}


def delivery(x):
    """The final delivery: where the truck is put and the camera fixed, the cable's two ends, a prop that
    goes, and the post to pull over (kinematic, so a test tilts it)."""
    return [
        zone("DeliveryZone", x, [{"type": "LineRenderer", "fields": {}}, {"type": "Finalizer", "fields": {"KopmaAcisi": 30}}]),
        {"name": "FinalPos", "position": [x, 1, 30]}, {"name": "FinalPosC", "position": [x, 6, 18]},
        {"name": "TruckHookPoint", "position": [x, 2, 32]}, {"name": "AgacHookP", "position": [x, 8, 38]},
        {"name": "Prop", "tag": "CanDelete", "position": [x, 1, 20]},
        {"name": "Post", "tag": "LastTarget", "position": [x, 1, 40], "components": [
            {"type": "BoxCollider", "fields": {"size": [1, 10, 1]}},
            {"type": "Rigidbody", "fields": {"isKinematic": True}}]}]


def release(x):
    """The sunken jeep held by its joint, the liner, the truck's drive-mode selector and the marker."""
    return [
        zone("ReleaseZone", x, [{"type": "KillJoint", "fields": {"myS": {"ref": "shifter"}}}],
             children=[{"name": "Marker", "position": [0, 1, 25]}]),
        {"name": "JeepSink", "position": [x, 1, -30], "components": [
            {"type": "Rigidbody", "fields": {"useGravity": False}}, {"type": "BoxCollider", "fields": {}},
            {"type": "ConfigurableJoint", "fields": {}}]},
        {"name": "CubeLiner", "position": [x, 1, -35]},
        {"name": "Shifter", "components": [{"type": "GearShifter", "id": "shifter", "fields": {}}],
         "children": [{"name": "Knob"}, {"name": "High"}, {"name": "Normal"}, {"name": "Reverse"}]}]


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "content", "scenes", "Loading.scene.json"), "w") as f:
        f.write('{"objects": []}\n')
    with open(os.path.join(here, "content", "scenes", "MissionYard.scene.json"), "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
