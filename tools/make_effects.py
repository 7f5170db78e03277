#!/usr/bin/env python3
"""Writes the particle templates of the water, mud and blast effects (content/templates/<Name>.template.json):
Splash, BowWave, Foam, Spray, MudClump, Explosion and Fire. The looping ones (bow wave, foam, spray) are
moved and switched by the components that own them; the one-shot ones (splash bursts, explosion, fire)
take themselves away with `destroyAfter` once their particles are gone, so a finished effect costs
nothing. Run it after changing them and commit what it writes (tools/make_content.py runs every
generator)."""
import content_json


def particles(**fields):
    return {"type": "ParticleSystem", "fields": fields}


def effect(name, systems, lifetime=None, children=()):
    o = {"name": name, "components": list(systems)}
    if lifetime:
        o["components"].append({"type": "destroyAfter", "fields": {"destroyTime": lifetime}})
    if children:
        o["children"] = list(children)
    return o


WATER = [0.78, 0.86, 0.9, 0.75]
FOAM = [0.92, 0.95, 0.96, 0.8]
MUD = [0.24, 0.17, 0.1, 1.0]


def templates():
    return [
        # Rides 5 m ahead of a vehicle in water: a steady wall of drops thrown up and forward.
        effect("Splash", [particles(emissionRate=40, startSpeed=4, startSize=0.6, startColor=WATER,
                                    startLifetime=0.9, gravityModifier=1.0, coneAngle=35, maxParticles=60,
                                    simulationSpace="World")]),
        # The wave in front of the bow, flat on the surface.
        effect("BowWave", [particles(emissionRate=25, startSpeed=1.2, startSize=1.4, startColor=FOAM,
                                     startLifetime=1.2, coneAngle=80, maxParticles=40, simulationSpace="World")]),
        # The foam the wave leaves: slow, wide, long-lived.
        effect("Foam", [particles(emissionRate=12, startSpeed=0.3, startSize=2.0, startColor=FOAM, startLifetime=2.5,
                                  coneAngle=89, maxParticles=40, simulationSpace="World")]),
        # Under a wheel collider in water; its size and speed follow the wheel (TekerFosu).
        effect("Spray", [particles(playOnAwake=False, emissionRate=30, startSpeed=0, startSize=0, startColor=WATER,
                                   startLifetime=0.6, gravityModifier=1.0, coneAngle=30, maxParticles=30,
                                   simulationSpace="World")]),
        # A clump thrown from a tyre in mud; it hangs under the wheel a moment and goes, so more can come.
        {"name": "MudClump", "scale": [0.12, 0.1, 0.12], "components": [
            {"type": "MeshFilter", "fields": {"primitive": "Sphere"}},
            {"type": "MeshRenderer", "fields": {"color": MUD}},
            {"type": "destroyAfter", "fields": {"destroyTime": 1.5}}]},
        # A rock blowing up: one burst of dust and sparks, and the fire it leaves for a few seconds.
        effect("Explosion", [particles(loop=False, duration=0.25, emissionRate=400, startSpeed=9, startSize=1.6,
                                       startColor=[0.5, 0.45, 0.4, 0.9], startLifetime=1.4, gravityModifier=0.6,
                                       coneAngle=75, maxParticles=120, simulationSpace="World")],
               lifetime=6, children=[{"template": "Fire"}]),
        effect("Fire", [particles(loop=False, duration=3.5, emissionRate=30, startSpeed=1.5, startSize=0.9,
                                  startColor=[1.0, 0.55, 0.15, 0.85], startLifetime=0.8, gravityModifier=-0.3,
                                  coneAngle=15, maxParticles=40, simulationSpace="World")], lifetime=5),
    ]


if __name__ == "__main__":
    out = content_json.out_dir(__doc__)
    for t in templates():
        content_json.write(out, "templates/%s.template.json" % t["name"], t)
