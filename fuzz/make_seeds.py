#!/usr/bin/env python3
"""Writes the crafted glTF and image seeds of fuzz/seeds/gltf and fuzz/seeds/image: small valid files
that between them reach each branch of the loaders (every accessor kind the mesh loader reads, node
transforms and hierarchies, .gltf and .glb; every PNG colour type and bit depth, interlacing, and the
other formats the image decoder accepts). The text seeds of the other targets are written by hand.

  fuzz/make_seeds.py        rewrites them (deterministic)"""
import base64
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125


def write(target, name, data):
    with open(os.path.join(HERE, "seeds", target, name), "wb") as f:
        f.write(data)


# glTF ----------------------------------------------------------------------------------------------

class Gltf:
    """Collects buffer views and accessors over one buffer."""

    def __init__(self):
        self.data = b""
        self.views = []
        self.accessors = []

    def add(self, payload, component, kind, count, normalized=False, stride=None, target=None):
        while len(self.data) % 4:
            self.data += b"\0"
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)}
        if stride:
            view["byteStride"] = stride
        if target:
            view["target"] = target
        self.data += payload
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if normalized:
            acc["normalized"] = True
        if kind == "VEC3" and component == FLOAT:
            xs = [struct.unpack_from("<3f", payload, i * (stride or 12)) for i in range(count)]
            acc["min"] = [min(v[k] for v in xs) for k in range(3)]
            acc["max"] = [max(v[k] for v in xs) for k in range(3)]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def document(self, meshes, nodes, scenes, extra=None, uri=True):
        buffer = {"byteLength": len(self.data)}
        if uri:
            buffer["uri"] = "data:application/octet-stream;base64," + base64.b64encode(self.data).decode()
        doc = {"asset": {"version": "2.0"}, "buffers": [buffer], "bufferViews": self.views,
               "accessors": self.accessors, "meshes": meshes, "nodes": nodes, "scenes": scenes, "scene": 0}
        doc.update(extra or {})
        return doc


def floats(values):
    return struct.pack("<%df" % len(values), *values)


def glb(doc, data):
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    data += b"\0" * (-len(data) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(data), b"BIN\0") + data
    return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def gltf_seeds():
    # One triangle, positions only, no indices.
    g = Gltf()
    pos = g.add(floats([0, 0, 0, 1, 0, 0, 0, 1, 0]), FLOAT, "VEC3", 3)
    doc = g.document([{"primitives": [{"attributes": {"POSITION": pos}}]}], [{"mesh": 0}], [{"nodes": [0]}])
    write("gltf", "triangle.gltf", json.dumps(doc, indent=1).encode())

    # A quad with every attribute, 16-bit indices, a material and a parent/child pair of transforms.
    g = Gltf()
    pos = g.add(floats([0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0]), FLOAT, "VEC3", 4)
    nrm = g.add(floats([0, 0, 1] * 4), FLOAT, "VEC3", 4)
    uv = g.add(floats([0, 0, 1, 0, 1, 1, 0, 1]), FLOAT, "VEC2", 4)
    col = g.add(bytes([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0]), UBYTE, "VEC4", 4,
                normalized=True)
    idx = g.add(struct.pack("<6H", 0, 1, 2, 0, 2, 3), USHORT, "SCALAR", 6, target=34963)
    prim = {"attributes": {"POSITION": pos, "NORMAL": nrm, "TEXCOORD_0": uv, "COLOR_0": col}, "indices": idx,
            "material": 0, "mode": 4}
    nodes = [{"translation": [1, 2, 3], "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2],
              "children": [1]},
             {"matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1], "mesh": 0}]
    doc = g.document([{"primitives": [prim]}], nodes, [{"nodes": [0]}],
                     {"materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.6, 0.7, 1.0]}}]})
    write("gltf", "quad.gltf", json.dumps(doc, indent=1).encode())

    # Binary: interleaved positions and normals, 16-bit texture coordinates, 32-bit and 8-bit indices,
    # a primitive of another mode (skipped), two scenes with the second the default.
    g = Gltf()
    inter = b"".join(floats([x, y, z, 0, 1, 0]) for x, y, z in [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)])
    pos = g.add(inter, FLOAT, "VEC3", 4, stride=24)
    g.views[-1]["byteLength"] = len(inter)
    nrm = len(g.accessors)
    g.accessors.append({"bufferView": len(g.views) - 1, "byteOffset": 12, "componentType": FLOAT,
                        "count": 4, "type": "VEC3"})
    uv = g.add(struct.pack("<8H", 0, 0, 65535, 0, 65535, 65535, 0, 65535), USHORT, "VEC2", 4, normalized=True)
    i32 = g.add(struct.pack("<6I", 0, 2, 1, 0, 3, 2), UINT, "SCALAR", 6)
    i8 = g.add(bytes([0, 1, 2]), UBYTE, "SCALAR", 3)
    meshes = [{"primitives": [{"attributes": {"POSITION": pos, "NORMAL": nrm, "TEXCOORD_0": uv}, "indices": i32}]},
              {"primitives": [{"attributes": {"POSITION": pos}, "indices": i8},
                              {"attributes": {"POSITION": pos}, "mode": 5}]}]
    nodes = [{"mesh": 0, "children": [1, 2]}, {"mesh": 1, "translation": [0, 1, 0]}, {"scale": [1, 1, -1]}]
    doc = g.document(meshes, nodes, [{"nodes": [2]}, {"nodes": [0]}], {"scene": 1}, uri=False)
    write("gltf", "ground.glb", glb(doc, g.data))

    # Sparse accessors: positions over a view with three raised, and colours over no view at all, with
    # 8-bit and 16-bit sparse indices; drawn as a strip, then as a fan under a mirroring node.
    g = Gltf()
    pos = g.add(floats([v for i in range(8) for v in (float(i % 2), float(i // 2), 0.0)]), FLOAT, "VEC3", 8)
    peaks = g.add(struct.pack("<3H", 1, 4, 6), USHORT, "SCALAR", 3)
    lifted = g.add(floats([1, 0, 2, 0, 2, 3, 0, 3, 4]), FLOAT, "VEC3", 3)
    g.accessors[pos]["sparse"] = {"count": 3, "indices": {"bufferView": g.accessors[peaks]["bufferView"],
                                                          "componentType": USHORT},
                                  "values": {"bufferView": g.accessors[lifted]["bufferView"]}}
    g.accessors[pos]["max"] = [1, 3, 4]
    which = g.add(bytes([0, 7]), UBYTE, "SCALAR", 2)
    tint = g.add(floats([1, 0, 0, 1, 0, 0, 1, 1]), FLOAT, "VEC4", 2)
    col = len(g.accessors)
    g.accessors.append({"componentType": FLOAT, "count": 8, "type": "VEC4",
                        "sparse": {"count": 2, "indices": {"bufferView": g.accessors[which]["bufferView"],
                                                           "componentType": UBYTE},
                                   "values": {"bufferView": g.accessors[tint]["bufferView"]}}})
    meshes = [{"primitives": [{"attributes": {"POSITION": pos, "COLOR_0": col}, "mode": 5},
                              {"attributes": {"POSITION": pos}, "mode": 6, "material": 0}]}]
    nodes = [{"mesh": 0, "children": [1]}, {"mesh": 0, "scale": [-1, 1, 1]}]
    doc = g.document(meshes, nodes, [{"nodes": [0]}],
                     {"materials": [{"alphaMode": "MASK", "alphaCutoff": 0.4, "doubleSided": True}]})
    write("gltf", "sparse.gltf", json.dumps(doc, indent=1).encode())

    # Sparse positions over no view, in a .glb, with 32-bit sparse indices and quantized SHORT values.
    g = Gltf()
    at = g.add(struct.pack("<2I", 0, 2), UINT, "SCALAR", 2)
    values = g.add(struct.pack("<6h", 1, 0, 0, 0, 5, 0), 5122, "VEC3", 2)
    pos = len(g.accessors)
    g.accessors.append({"componentType": 5122, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 5, 0],
                        "sparse": {"count": 2, "indices": {"bufferView": g.accessors[at]["bufferView"],
                                                           "componentType": UINT},
                                   "values": {"bufferView": g.accessors[values]["bufferView"]}}})
    doc = g.document([{"primitives": [{"attributes": {"POSITION": pos}}]}], [{"mesh": 0}], [{"nodes": [0]}],
                     {"extensionsUsed": ["KHR_mesh_quantization"], "extensionsRequired": ["KHR_mesh_quantization"]},
                     uri=False)
    write("gltf", "sparse_viewless.glb", glb(doc, g.data))


# Images --------------------------------------------------------------------------------------------

def chunk(kind, data):
    c = kind + data
    return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, sample, interlaced=False, extra=b""):
    """sample(x, y) gives one pixel's samples as ints; rows are filtered with each filter type in turn."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)] \
        if interlaced else [(0, 0, 1, 1)]
    raw = b""
    row_index = 0
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        for y in range(y0, height, dy):
            if not xs:
                continue
            bits = ""
            for x in xs:
                for s in sample(x, y)[:channels]:
                    bits += format(s, "0%db" % depth)
            bits += "0" * (-len(bits) % 8)
            row = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
            kind = row_index % 2  # none and sub: every decoder path of the row filters
            if kind == 1:
                bpp = max(1, channels * depth // 8)
                row = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(len(row)))
            raw += bytes([kind]) + row
            row_index += 1
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def image_seeds():
    top = lambda d: (1 << d) - 1
    write("image", "grey16.png", png(8, 8, 0, 16, lambda x, y: [(x * 8 + y) * 1000]))
    write("image", "grey1.png", png(9, 3, 0, 1, lambda x, y: [(x + y) & 1]))
    write("image", "rgb16.png", png(5, 4, 2, 16, lambda x, y: [x * 9000, y * 9000, 40000]))
    write("image", "grey_alpha.png", png(4, 4, 4, 8, lambda x, y: [x * 60, y * 60]))
    write("image", "rgba_interlaced.png",
          png(11, 9, 6, 8, lambda x, y: [x * 20, y * 25, 128, top(8) - x], interlaced=True))
    palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])) + chunk(b"tRNS", bytes([255, 128]))
    write("image", "palette4.png", png(6, 5, 3, 4, lambda x, y: [(x + y) % 4], extra=palette))
    # TGA: uncompressed true colour, and run-length encoded grey (origin top left).
    tga = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 3, 2, 32, 8) + bytes(range(24))
    write("image", "rgba.tga", tga)
    rle = struct.pack("<BBBHHBHHHHBB", 0, 0, 11, 0, 0, 0, 0, 0, 4, 2, 8, 0x20) + bytes([0x83, 200, 0x03, 1, 2, 3, 4])
    write("image", "grey_rle.tga", rle)
    # BMP, 24 bits, bottom-up rows padded to 4 bytes.
    rows = b"".join(b"".join(bytes([x * 80, y * 120, 50]) for x in range(3)) + b"\0\0\0" for y in range(2))
    bmp = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 3, 2, 1, 24, 0,
                                                                               len(rows), 2835, 2835, 0, 0) + rows
    write("image", "rgb.bmp", bmp)
    write("image", "grey.pgm", b"P5\n# a comment\n3 2\n255\n" + bytes([0, 50, 100, 150, 200, 250]))
    write("image", "rgb.ppm", b"P6 2 2 255 " + bytes(range(0, 240, 20)))
    write("image", "sky.hdr", b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n" + bytes([128, 64, 32, 129] * 4))


if __name__ == "__main__":
    gltf_seeds()
    image_seeds()
