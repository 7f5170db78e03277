"""The main camera of every level, for the level generators: the view switch chasing the vehicle's
pivot with the follow behaviour, and the underwater view. The camera carries a small trigger sphere on
a kinematic body so the water volumes feel it dip in; the sphere sits on "Ignore Raycast" so it never
stops a ray. Its first child is the underwater tint, shown only under water from quality 2 up."""

UNDERWATER_FOG = [0.07, 0.2, 0.24, 1.0]


def main_camera(position, far=600):
    return {"name": "Main Camera", "tag": "MainCamera", "layer": "Ignore Raycast",
            "position": [round(v, 3) for v in position], "components": [
                {"type": "Camera", "fields": {"fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": far}},
                {"type": "AudioListener", "fields": {}},
                {"type": "SmoothFollow", "fields": {"distance": 11, "height": 4.5, "heightDamping": 2,
                                                    "rotationDamping": 3}},
                {"type": "Kamera", "fields": {}},
                {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
                {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.25}},
                {"type": "CamUnderWater", "fields": {
                    "FogUnderWater": UNDERWATER_FOG, "UnderWaterFogDist": 0.12, "UnderCutOff": 600,
                    "UnderWaterResonence": 1.5}}],
            "children": [
                # A quad filling the view just past the near plane, facing the camera.
                {"name": "UnderWaterTint", "active": False, "layer": "Ignore Raycast", "position": [0, 0, 0.32],
                 "scale": [1.6, 0.8, 1], "components": [
                     {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
                     {"type": "MeshRenderer", "fields": {"shader": "Transparent/Diffuse",
                                                         "color": [0.1, 0.3, 0.34, 0.35]}}]}]}
