#!/usr/bin/env python3
"""Writes the flat placeholder levels (content/scenes/Military.scene.json and Mountain.scene.json) from
one body: the in-level canvas over ten career states, a truck for each state, sun and fog, a ground plate
and the level's title. LEVELS holds all that sets one apart from another. Run it after changing them and
commit what it writes (tools/make_content.py runs every generator)."""
import content_json
import level_camera

LEVELS = [("Military", (0.45, 0.42, 0.3)), ("Mountain", (0.42, 0.44, 0.4))]  # scene, ground colour
STATES = 10


def level(name, ground):
    return {"objects": [
        {"template": "GameCanvas", "overrides": {
            "SelectStateAndCar.States": {"ref": "states"}, "SelectStateAndCar.vehicles": {"ref": "vehicles"},
            "SelectStateAndCar.MaxState": STATES - 1}},
        {"name": "States", "id": "states", "children": [{"name": "State%d" % i, "active": False}
                                                        for i in range(STATES)]},
        {"name": "Vehicles", "id": "vehicles", "children": [
            {"template": "Truck", "name": "Truck", "active": False, "position": [0, 1.6, 0]}] * STATES},
        {"name": "Environment", "id": "env", "active": False, "children": [
            {"name": "Sun", "rotation": [48, -35, 0],
             "components": [{"type": "Light", "fields": {"color": [1.0, 0.94, 0.82], "intensity": 1.05}}]},
            {"name": "Lighting", "components": [{"type": "SceneLighting", "fields": {
                "fog": True, "fogMode": "Exponential", "fogDensity": 0.004, "fogColor": [0.7, 0.76, 0.8],
                "ambientLight": [0.42, 0.44, 0.48], "skyTopColor": [0.27, 0.47, 0.76],
                "skyHorizonColor": [0.74, 0.8, 0.84], "groundColor": [0.32, 0.3, 0.25]}}]}]},
        {"name": "City", "components": [{"type": "CityActivator", "fields": {"Environment": {"ref": "env"}}}]},
        level_camera.main_camera((0, 5.5, -12)),
        {"name": "Ground", "tag": "Terrain", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [
            {"type": "MeshFilter", "fields": {"primitive": "Cube"}},
            {"type": "MeshRenderer", "fields": {"color": list(ground)}},
            {"type": "BoxCollider", "fields": {}}]},
        {"name": "Title", "components": [{"type": "Text", "fields": {"text": name.upper(), "fontSize": 48}}]},
    ]}


if __name__ == "__main__":
    out = content_json.out_dir(__doc__)
    for name, ground in LEVELS:
        content_json.write(out, "scenes/%s.scene.json" % name, level(name, ground))
