#!/usr/bin/env python3
"""Where an element of a shipped scene lands on a screen: the game's canvas layout, for the scripts that
drive the game by pointer (the windowed smoke test, the gallery, the menu recording's input).

    tools/ui_layout.py Main Canvas/PauseMenuIcons/Career 1280x720   # prints the centre, origin top left

Mirrors engine/ui/RectTransform.cpp (with ScaleToFit) and the game's canvas rule (game/flow/CanvasScale.h) for canvases
whose scaler follows the screen."""
import json
import os
import sys

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
DESIGN_HEIGHT = 700.0


def canvas_scale(w, h):
    aspect = h / w
    base = w / 1520.0
    rule = base if aspect > 0.5 else base - (0.5 - aspect)
    return min(rule, h / DESIGN_HEIGHT)


def _template(name):
    with open(os.path.join(CONTENT, "templates", name + ".template.json")) as f:
        return json.load(f)


def _resolve(o):
    """An object as built: a template instance takes its template's tree with the instance's pose and
    the RectTransform overrides of its root."""
    if "template" not in o:
        return o
    t = dict(_resolve(_template(o["template"])))
    for k in ("name", "position", "rotation", "scale", "active"):
        if k in o:
            t[k] = o[k]
    comps = [dict(c, fields=dict(c.get("fields", {}))) for c in t.get("components", [])]
    for key, value in o.get("overrides", {}).items():
        if key.startswith("RectTransform."):
            for c in comps:
                if c["type"] == "RectTransform":
                    c["fields"][key.split(".", 1)[1]] = value
                    break
    t["components"] = comps
    t["children"] = t.get("children", []) + o.get("children", [])
    return t


def chain(scene, path):
    """The objects from the root to the one at path (names joined by "/")."""
    with open(os.path.join(CONTENT, "scenes", scene + ".scene.json")) as f:
        level = json.load(f)["objects"]
    out = []
    for name in path.split("/"):
        found = None
        for o in level:
            r = _resolve(o)
            if r.get("name") == name:
                found = r
                break
        if found is None:
            raise KeyError("%s: no %s under %s" % (scene, name, "/".join(x["name"] for x in out) or "the root"))
        out.append(found)
        level = found.get("children", [])
    return out


def _component(o, kind):
    return next((c for c in o.get("components", []) if c["type"] == kind), None)


def _rt(o):
    for c in o.get("components", []):
        if c["type"] == "RectTransform":
            f = c.get("fields", {})
            return (f.get("anchorMin", [0.5, 0.5]), f.get("anchorMax", [0.5, 0.5]), f.get("pivot", [0.5, 0.5]),
                    f.get("sizeDelta", [100, 100]))
    return [0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [100, 100]


def rect(scene, path, w, h):
    """(x, y, width, height) in pixels, origin at the bottom left, of the element at path; the path
    starts at the canvas."""
    objs = chain(scene, path)
    s = canvas_scale(w, h)
    scale, origin, size, pivot = [s, s], [w / 2, h / 2], [w / s, h / s], [0.5, 0.5]
    for o in objs[1:]:
        amin, amax, piv, sd = _rt(o)
        pos = o.get("position", [0, 0, 0])
        ls = o.get("scale", [1, 1, 1])
        fit = _component(o, "ScaleToFit")
        if fit is not None:  # as engine/ui/ScaleToFit.cpp sizes it once a frame has run
            f = fit.get("fields", {})
            k = min(f.get("maxScale", 1.0), (size[0] - 2 * f.get("sides", 0)) / sd[0],
                    (size[1] - f.get("top", 0) - f.get("bottom", 0)) / sd[1])
            ls = [k, k, 1]
        pmin = [-pivot[i] * size[i] for i in range(2)]
        a0 = [pmin[i] + amin[i] * size[i] for i in range(2)]
        a1 = [pmin[i] + amax[i] * size[i] for i in range(2)]
        at = [a0[i] + (a1[i] - a0[i]) * piv[i] + pos[i] for i in range(2)]
        origin = [origin[i] + scale[i] * at[i] for i in range(2)]
        scale = [scale[i] * ls[i] for i in range(2)]
        size = [a1[i] - a0[i] + sd[i] for i in range(2)]
        pivot = piv
    x0 = origin[0] - scale[0] * pivot[0] * size[0]
    y0 = origin[1] - scale[1] * pivot[1] * size[1]
    return x0, y0, scale[0] * size[0], scale[1] * size[1]


def centre(scene, path, w, h, top_left=True):
    """The element's centre in pixels; origin at the top left (X events) unless top_left is False."""
    x, y, rw, rh = rect(scene, path, w, h)
    cx, cy = x + rw / 2, y + rh / 2
    return (round(cx), round(h - cy)) if top_left else (round(cx), round(cy))


if __name__ == "__main__":
    scene, path, size = sys.argv[1:4]
    w, h = (int(v) for v in size.split("x"))
    print(*centre(scene, path, w, h))
