"""Meshes, textures and the glTF writer the model generator builds with: pure Python, so nothing needs
installing, and every number is rounded to a fixed grid before it is written, so the files come out the
same byte for byte on any machine (a last-bit difference in a libm's sine cannot reach them).

Models are built in the game's frame (X right, Y up, Z forward, metres, left-handed: a front face winds
clockwise seen from outside). The writer turns them into glTF's right-handed frame by mirroring X and
reversing the winding, which is what a conforming loader undoes: the model still faces +Z with +Y up."""
import json
import math
import struct
import zlib

GRID = 1 / 8192  # positions, normals and texture coordinates are written on this grid


def q(x, grid=GRID):
    v = round(x / grid) * grid
    return 0.0 if v == 0 else v  # no negative zero


def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def v_sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def v_mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    n = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
    return (0.0, 1.0, 0.0) if n < 1e-12 else (a[0] / n, a[1] / n, a[2] / n)


def hash01(*xs):
    """A repeatable pseudo-random number in 0..1 from integers (no global generator state)."""
    h = 2166136261
    for x in xs:
        for b in struct.pack("<i", int(x)):
            h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return (h & 0xFFFFFF) / float(0x1000000)


def value_noise(x, y, seed, period=None):
    """Smooth 2D value noise on a unit lattice; `period` wraps it so textures tile."""
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def corner(i, j):
        if period:
            i, j = i % period, j % period
        return hash01(i, j, seed)

    a = corner(xi, yi) + (corner(xi + 1, yi) - corner(xi, yi)) * sx
    b = corner(xi, yi + 1) + (corner(xi + 1, yi + 1) - corner(xi, yi + 1)) * sx
    return a + (b - a) * sy


def fbm(x, y, seed, octaves=4, period=None):
    total, amp, norm_ = 0.0, 1.0, 0.0
    for o in range(octaves):
        f = 2 ** o
        total += amp * value_noise(x * f, y * f, seed + o * 31, period * f if period else None)
        norm_ += amp
        amp *= 0.5
    return total / norm_


class Mesh:
    """Triangles in parts, one part per material name; each vertex has a position, normal, texture
    coordinate and colour."""

    def __init__(self):
        self.parts = {}  # material name -> (vertices, indices); insertion order is the file's order

    def _part(self, material):
        return self.parts.setdefault(material, ([], []))

    def tri(self, material, a, b, c, uv=((0, 0), (1, 0), (1, 1)), color=(1, 1, 1, 1), normal=None, face=None):
        """One flat triangle, clockwise seen from the side it faces (or turned to face `face`)."""
        n = normal or norm(cross(v_sub(b, a), v_sub(c, a)))
        if face and dot(n, face) < 0:
            return self.tri(material, a, c, b, uv=(uv[0], uv[2], uv[1]), color=color, normal=normal)
        verts, idx = self._part(material)
        base = len(verts)
        for p, t in zip((a, b, c), uv):
            verts.append((p, n, t, _rgba(color)))
        idx += [base, base + 1, base + 2]

    def quad(self, material, a, b, c, d, uv=((0, 0), (1, 0), (1, 1), (0, 1)), color=(1, 1, 1, 1), face=None):
        """A flat quad a-b-c-d, clockwise seen from the side it faces (or turned to face `face`)."""
        n = norm(cross(v_sub(b, a), v_sub(d, a)))
        if face and dot(n, face) < 0:
            cols = color if isinstance(color[0], (tuple, list)) else [color] * 4
            return self.quad(material, d, c, b, a, uv=(uv[3], uv[2], uv[1], uv[0]), color=cols[::-1])
        verts, idx = self._part(material)
        base = len(verts)
        cols = color if isinstance(color[0], (tuple, list)) else [color] * 4
        for p, t, col in zip((a, b, c, d), uv, cols):
            verts.append((p, n, t, _rgba(col)))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]

    def smooth(self, material, verts, tris):
        """Shared vertices (position, normal, uv, colour) and triangles indexing them."""
        vs, idx = self._part(material)
        base = len(vs)
        for p, n, t, c in verts:
            vs.append((p, norm(n), t, _rgba(c)))
        for a, b, c in tris:
            idx += [base + a, base + b, base + c]

    def grid(self, material, rows, cols, at, closed_u=False, color=None):
        """A smooth surface through at(i, j) -> (position, uv) over rows+1 by cols+1 points; normals from
        the surface itself. The surface faces where (d/di) x (d/dj) points."""
        pts = [[at(i, j) for j in range(cols + 1)] for i in range(rows + 1)]
        verts = []
        for i in range(rows + 1):
            for j in range(cols + 1):
                p = pts[i][j][0]
                jn = pts[i][min(j + 1, cols)][0] if not closed_u or j < cols else pts[i][1][0]
                jp = pts[i][max(j - 1, 0)][0] if not closed_u or j > 0 else pts[i][cols - 1][0]
                ii = pts[min(i + 1, rows)][j][0]
                ip = pts[max(i - 1, 0)][j][0]
                c = cross(v_sub(ii, ip), v_sub(jn, jp))
                if dot(c, c) < 1e-16:
                    # A row shrunk to a point (a cap's centre, an apex): the next row's sweep gives the side.
                    k = i + 1 if i < rows else i - 1
                    c = cross(v_sub(ii, ip), v_sub(pts[k][min(j + 1, cols)][0], pts[k][max(j - 1, 0)][0]))
                n = norm(c)
                col = color(i, j, p) if color else (1, 1, 1, 1)
                verts.append((p, n, pts[i][j][1], col))
        tris = []
        w = cols + 1
        for i in range(rows):
            for j in range(cols):
                a, b, c, d = i * w + j, i * w + j + 1, (i + 1) * w + j + 1, (i + 1) * w + j
                tris += [(a, d, c), (a, c, b)]
        self.smooth(material, verts, tris)

    def box(self, material, lo, hi, color=(1, 1, 1, 1), uv_scale=1.0, skip=()):
        """An axis-aligned box from corner lo to corner hi; `skip` names faces left out (+x, -y, ...)."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        faces = {
            "+x": ((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1), (z1 - z0, y1 - y0)),
            "-x": ((x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0), (z1 - z0, y1 - y0)),
            "+y": ((x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x1 - x0, z1 - z0)),
            "-y": ((x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x1 - x0, z1 - z0)),
            "+z": ((x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1), (x1 - x0, y1 - y0)),
            "-z": ((x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x1 - x0, y1 - y0)),
        }
        for name, (a, b, c, d, (su, sv)) in faces.items():
            if name in skip:
                continue
            su, sv = su * uv_scale, sv * uv_scale
            self.quad(material, a, b, c, d, uv=((0, 0), (0, sv), (su, sv), (su, 0)), color=color)

    def bevel_box(self, material, lo, hi, r, color=(1, 1, 1, 1), top_taper=0.0, shade=None):
        """A box with its vertical and top edges rounded by r (a chamfer of two steps), the top narrowed by
        `top_taper` on each side; `shade(p, n)` may darken a vertex (cavities, grime)."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        # A ring of the cross-section at height y, inset by `ins`; the profile rises up the side then
        # rounds over onto the top.
        steps = [(y0, 0.0), (y1 - r, 0.0), (y1 - r * 0.3, r * 0.3), (y1, r)]

        def ring(y, ins, t):
            ins = ins + top_taper * t
            xa, xb, za, zb = x0 + ins, x1 - ins, z0 + ins, z1 - ins
            rr = max(r - ins, 0.0)
            pts = []
            for cx, cz, a0 in ((xb - rr, zb - rr, 0), (xb - rr, za + rr, 90), (xa + rr, za + rr, 180),
                               (xa + rr, zb - rr, 270)):
                for k in range(3):
                    a = math.radians(a0 + k * 45)
                    pts.append(((cx + math.sin(a) * rr, y, cz + math.cos(a) * rr), (math.sin(a), 0, math.cos(a))))
            return pts

        rings = []
        for y, ins in steps:
            t = (y - y0) / max(y1 - y0, 1e-6)
            rings.append(ring(y, ins, t))
        n = len(rings[0])
        verts, tris = [], []
        for ri, rg in enumerate(rings):
            for k, (p, side) in enumerate(rg):
                up = ri / (len(rings) - 1)
                nn = norm(v_add(v_mul(side, 1 - up * up), (0, up * up * 1.5 + (0.3 if ri == 2 else 0), 0)))
                col = shade(p, nn) if shade else color
                verts.append((p, nn, (k / n, p[1]), col))
        for ri in range(len(rings) - 1):
            for k in range(n):
                a, b = ri * n + k, ri * n + (k + 1) % n
                c, d = (ri + 1) * n + (k + 1) % n, (ri + 1) * n + k
                tris += [(a, c, d), (a, b, c)]
        # The top cap, a fan from its centre.
        top = rings[-1]
        centre = len(verts)
        cy = top[0][0][1]
        verts.append((((x0 + x1) / 2, cy, (z0 + z1) / 2), (0, 1, 0), (0.5, 0.5),
                      shade(((x0 + x1) / 2, cy, (z0 + z1) / 2), (0, 1, 0)) if shade else color))
        last = (len(rings) - 1) * n
        for k in range(n):
            tris.append((centre, last + k, last + (k + 1) % n))
        # The bottom, flat.
        bottom = len(verts)
        for k, (p, _) in enumerate(rings[0]):
            verts.append((p, (0, -1, 0), (0, 0), shade(p, (0, -1, 0)) if shade else color))
        for k in range(1, n - 1):
            tris.append((bottom, bottom + k + 1, bottom + k))
        self.smooth(material, verts, tris)

    def lathe(self, material, profile, segments, axis="y", uv_v=None, color=None, twist=0.0, closed=True):
        """A surface of revolution about the axis through the origin: profile is (radius, height) pairs
        from bottom to top; it faces outwards where the radius grows to the right of the climb."""
        def at(i, j):
            r, h = profile[i]
            a = -2 * math.pi * j / segments + twist * i
            x, z = math.sin(a) * r, math.cos(a) * r
            p = (x, h, z) if axis == "y" else (h, x, z) if axis == "x" else (x, z, h)
            v = uv_v[i] if uv_v else i / (len(profile) - 1)
            return p, (j / segments, v)

        self.grid(material, len(profile) - 1, segments, at, closed_u=closed, color=color)

    def transformed(self, fn_point, fn_normal=None):
        """A copy with every position mapped by fn_point (and normals by fn_normal, else kept)."""
        out = Mesh()
        for name, (verts, idx) in self.parts.items():
            out.parts[name] = ([(fn_point(p), norm(fn_normal(n)) if fn_normal else n, t, c)
                                for p, n, t, c in verts], list(idx))
        return out

    def merge(self, other):
        for name, (verts, idx) in other.parts.items():
            vs, ix = self._part(name)
            base = len(vs)
            vs += verts
            ix += [i + base for i in idx]
        return self

    def triangle_count(self):
        return sum(len(idx) // 3 for _, idx in self.parts.values())


def _rgba(c):
    return (c[0], c[1], c[2], c[3] if len(c) > 3 else 1.0)


def rotate_y(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c)


def rotate_x(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)


def rotate_z(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2])


# --- textures -----------------------------------------------------------------------------------------

def png_bytes(width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) -> (r, g, b, a) in 0..1, y = 0 the top row."""
    rows = []
    for y in range(height):
        row = bytearray(b"\0")
        for x in range(width):
            for c in pixel(x, y):
                row.append(max(0, min(255, int(round(c * 255)))))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


# --- glTF ---------------------------------------------------------------------------------------------

class Material:
    def __init__(self, name, color=(1, 1, 1, 1), texture=None, alpha="OPAQUE", cutoff=0.5, double_sided=False,
                 clamp=False):
        self.name, self.color, self.texture = name, _rgba(color), texture  # texture: uri beside the file
        self.alpha, self.cutoff, self.double_sided, self.clamp = alpha, cutoff, double_sided, clamp


def glb_bytes(mesh, materials, name):
    """The mesh as a binary glTF: one node, one mesh, a primitive per part; materials by part name."""
    bin_ = bytearray()
    views, accessors, prims = [], [], []

    def view(data, target):
        while len(bin_) % 4:
            bin_.append(0)
        views.append({"buffer": 0, "byteOffset": len(bin_), "byteLength": len(data), "target": target})
        bin_.extend(data)
        return len(views) - 1

    mat_list, mat_index, textures, images = [], {}, [], {}
    for part, (verts, idx) in mesh.parts.items():
        if not idx:
            continue
        m = materials[part]
        if part not in mat_index:
            entry = {"name": m.name, "pbrMetallicRoughness": {"baseColorFactor": [q(c, 1 / 1024) for c in m.color],
                                                              "metallicFactor": 0.0, "roughnessFactor": 0.9}}
            if m.texture:
                key = (m.texture, m.clamp)
                if key not in images:
                    images[key] = len(textures)
                    textures.append(key)
                entry["pbrMetallicRoughness"]["baseColorTexture"] = {"index": images[key]}
            if m.alpha != "OPAQUE":
                entry["alphaMode"] = m.alpha
            if m.alpha == "MASK":
                entry["alphaCutoff"] = m.cutoff
            if m.double_sided:
                entry["doubleSided"] = True
            mat_index[part] = len(mat_list)
            mat_list.append(entry)
        # Into glTF's frame: X mirrored, so each triangle's order turns round too.
        pos = [(-q(p[0]), q(p[1]), q(p[2])) for p, _, _, _ in verts]
        nrm = [(-q(n[0]), q(n[1]), q(n[2])) for _, n, _, _ in verts]
        uvs = [(q(t[0]), q(t[1])) for _, _, t, _ in verts]
        cols = [tuple(q(c, 1 / 256) for c in col) for _, _, _, col in verts]
        tri = []
        for i in range(0, len(idx), 3):
            tri += [idx[i], idx[i + 2], idx[i + 1]]
        lo = [min(p[k] for p in pos) for k in range(3)]
        hi = [max(p[k] for p in pos) for k in range(3)]
        attrs = {}
        for key, data, kind, count_type in (("POSITION", pos, "VEC3", 3), ("NORMAL", nrm, "VEC3", 3),
                                            ("TEXCOORD_0", uvs, "VEC2", 2), ("COLOR_0", cols, "VEC4", 4)):
            packed = b"".join(struct.pack("<%df" % count_type, *v) for v in data)
            acc = {"bufferView": view(packed, 34962), "componentType": 5126, "count": len(data), "type": kind}
            if key == "POSITION":
                acc["min"], acc["max"] = lo, hi
            accessors.append(acc)
            attrs[key] = len(accessors) - 1
        packed = struct.pack("<%dI" % len(tri), *tri)
        accessors.append({"bufferView": view(packed, 34963), "componentType": 5125, "count": len(tri),
                          "type": "SCALAR"})
        prims.append({"attributes": attrs, "indices": len(accessors) - 1, "material": mat_index[part]})
    doc = {"asset": {"version": "2.0", "generator": "tools/make_models.py"},
           "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": name, "mesh": 0}],
           "meshes": [{"name": name, "primitives": prims}], "materials": mat_list,
           "buffers": [{"byteLength": len(bin_)}], "bufferViews": views, "accessors": accessors}
    if textures:
        doc["images"] = [{"uri": uri} for uri, _ in textures]
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497},
                           {"magFilter": 9729, "minFilter": 9729, "wrapS": 33071, "wrapT": 33071}]
        doc["textures"] = [{"source": i, "sampler": 1 if clamp else 0} for i, (_, clamp) in enumerate(textures)]
    js = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    while len(js) % 4:
        js += b" "
    while len(bin_) % 4:
        bin_.append(0)
    total = 12 + 8 + len(js) + 8 + len(bin_)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(js), b"JSON") + js +
            struct.pack("<I4s", len(bin_), b"BIN\0") + bytes(bin_))
