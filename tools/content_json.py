"""How the content generators write their files: the output folder and readable, stable JSON.

Every generator takes `--out DIR` (default: the repository's content/), so tools/make_content.py can run
them into a scratch folder and compare. JSON is indented, with whatever fits in WIDTH columns on one
line; a list of flat objects (a scene's trees, say) gets one object a line even when a line runs longer,
so a change to one instance is a change to one line. A fraction is written as the shortest decimal that
reads back as the same 32-bit float, the precision the scene parser keeps: no float noise, and the
value the game sees never changes with the formatting."""
import argparse
import json
import math
import os
import struct

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WIDTH = 120
INDENT = "  "


def out_dir(description):
    """Parses the generator's command line; returns the content folder to write under."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--out", default=os.path.join(REPO, "content"), help="content folder to write under")
    return ap.parse_args().out


def path(root, relative):
    """root/relative, with its folder made."""
    p = os.path.join(root, relative)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def _f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def number(x):
    if isinstance(x, bool) or not isinstance(x, float):
        return json.dumps(x)
    if not math.isfinite(x):
        raise ValueError("content holds no %r" % x)
    target = _f32(x)
    for digits in range(1, 10):  # nine significant digits tell every float apart
        shortest = float("%.*g" % (digits, target))
        if _f32(shortest) == target:
            return repr(shortest)  # "40.0", not "4e+01"
    raise AssertionError(x)


def _scalar(v):
    return not isinstance(v, (dict, list))


def _flat(v):
    """An object of scalars and lists of scalars: one line, however long."""
    return isinstance(v, dict) and all(_scalar(x) or (isinstance(x, list) and all(map(_scalar, x)))
                                       for x in v.values())


def _compact(v):
    if isinstance(v, dict):
        return "{" + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + _compact(x) for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(_compact(x) for x in v) + "]"
    if isinstance(v, str):
        return json.dumps(v, ensure_ascii=False)
    return number(v)


def _layout(v, depth, used, in_list):
    """v's text starting `used` columns into a line at `depth`."""
    line = _compact(v)
    if _scalar(v) or used + len(line) <= WIDTH or (in_list and _flat(v)):
        return line
    pad, inner = INDENT * depth, INDENT * (depth + 1)
    if isinstance(v, dict):
        items = []
        for k, x in v.items():
            key = json.dumps(k, ensure_ascii=False) + ": "
            items.append(inner + key + _layout(x, depth + 1, len(inner) + len(key), False))
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if all(map(_scalar, v)):  # numbers and names fill lines
        return "[\n" + "\n".join(inner + r for r in _rows(v, len(inner))) + "\n" + pad + "]"
    return "[\n" + ",\n".join(inner + _layout(x, depth + 1, len(inner), True) for x in v) + "\n" + pad + "]"


def _rows(v, used):
    rows, row = [], []
    for x in map(_compact, v):
        if row and used + len(", ".join(row + [x])) + 1 > WIDTH:
            rows.append(", ".join(row) + ",")
            row = []
        row.append(x)
    rows.append(", ".join(row))
    return rows


def dumps(v):
    return _layout(v, 0, 0, False) + "\n"


def write(root, relative, v):
    with open(path(root, relative), "w", encoding="utf-8") as f:
        f.write(dumps(v))


def instance(template_name, template, wanted, **keys):
    """A scene instance of `template` that builds exactly `wanted` (an inline object of the same tree):
    its name and pose, and an override for each component field that differs. Objects are found the way
    the parser finds an override's target: by their name path, and the first component of a type."""
    out = {"template": template_name, "name": wanted.get("name", "GameObject")}
    for k in ("id", "tag", "layer", "active", "position", "rotation", "scale"):
        if k in wanted and wanted[k] != template.get(k):
            out[k] = wanted[k]
    overrides = {}
    _differences(template, wanted, "", overrides, root=True)
    if overrides:
        out["overrides"] = overrides
    out.update(keys)
    return out


def _differences(t, w, at, overrides, root=False):
    # The rest of an object (its name, pose, flags, its components' types) belongs to the template.
    for k in ("id", "tag", "layer", "active", "position", "rotation", "scale") if not root else ():
        assert t.get(k) == w.get(k), "%s: %s differs from the template's" % (at, k)
    tc, wc = t.get("components", []), w.get("components", [])
    assert [(c["type"], c.get("id")) for c in tc] == [(c["type"], c.get("id")) for c in wc], \
        "%s: other components (or component ids) than the template's" % at
    seen = set()
    for a, b in zip(tc, wc):
        if a["type"] in seen:  # an override reaches only the first of a type
            assert a.get("fields") == b.get("fields"), "%s: the second %s differs" % (at, a["type"])
            continue
        seen.add(a["type"])
        fa, fb = a.get("fields", {}), b.get("fields", {})
        assert set(fa) <= set(fb), "%s: %s leaves a field of the template unset" % (at, a["type"])
        for field, value in fb.items():
            if fa.get(field, object()) != value:
                overrides["%s%s.%s" % (at + "/" if at else "", a["type"], field)] = value
    tk, wk = t.get("children", []), w.get("children", [])
    assert [c.get("name") for c in tk] == [c.get("name") for c in wk], "%s: other children" % at
    names = [c.get("name") for c in tk]
    for a, b in zip(tk, wk):
        path = (at + "/" if at else "") + a.get("name", "GameObject")
        if a != b:
            assert names.count(a.get("name")) == 1, "%s: an override cannot tell apart equal names" % path
            _differences(a, b, path, overrides)
