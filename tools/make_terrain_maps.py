#!/usr/bin/env python3
"""Writes the river level's height map (16-bit grey), splat map (RGBA: grass, dirt, rock, mud) and
the small tiling layer textures under content/textures/terrain (tools/make_content.py runs every
generator)."""
import math
import random
import struct
import zlib

import content_json

OUT = "textures/terrain"  # under the content folder
SIZE = 257  # height samples a side
SPLAT = 128  # alpha-map cells a side


def png(root, name, width, height, rows, colour_type, bit_depth):
    """rows: top row first, each a bytes object of one row's samples."""
    raw = b"".join(b"\0" + r for r in rows)
    path = content_json.path(root, "%s/%s.png" % (OUT, name))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def smoothstep(a, b, x):
    t = min(max((x - a) / (b - a), 0.0), 1.0)
    return t * t * (3 - 2 * t)


# Heights as 0..1 of the terrain's height range, u and v 0..1 across it (v along +Z).
def river_valley(u, v):
    centre = 0.5 + 0.12 * math.sin(v * 5.0) + 0.05 * math.sin(v * 13.0 + 1.0)
    d = abs(u - centre)
    hills = 0.35 + 0.12 * math.sin(u * 9.0 + 0.5) * math.cos(v * 7.0) + 0.06 * math.sin(u * 23.0 + v * 17.0)
    banks = smoothstep(0.04, 0.2, d)
    return 0.08 + (hills - 0.08) * banks + 0.35 * smoothstep(0.3, 0.5, d) ** 2


def write_terrain(root, name, height_fn, water_level):
    heights = [[height_fn(x / (SIZE - 1), z / (SIZE - 1)) for x in range(SIZE)] for z in range(SIZE)]
    rows = []
    for z in reversed(range(SIZE)):  # the image's top row is the far (+Z) edge
        rows.append(b"".join(struct.pack(">H", round(min(max(h, 0.0), 1.0) * 65535)) for h in heights[z]))
    png(root, name + "_height", SIZE, SIZE, rows, 0, 16)

    def sample(u, v):
        x, z = u * (SIZE - 1), v * (SIZE - 1)
        return heights[min(int(z), SIZE - 1)][min(int(x), SIZE - 1)]

    rows = []
    for j in reversed(range(SPLAT)):
        row = bytearray()
        for i in range(SPLAT):
            u, v = (i + 0.5) / SPLAT, (j + 0.5) / SPLAT
            h = sample(u, v)
            e = 1.0 / SPLAT
            # Metres up per metre across, on the levels' 500 × 40 × 500 m terrains.
            slope = math.hypot(sample(min(u + e, 1), v) - sample(max(u - e, 0), v),
                               sample(u, min(v + e, 1)) - sample(u, max(v - e, 0))) / (2 * e) * 40 / 500
            rock = smoothstep(0.3, 0.6, slope)
            mud = (1 - rock) * (1 - smoothstep(water_level, water_level + 0.06, h)) if water_level else 0.0
            track = (1 - rock - mud) * smoothstep(0.03, 0.0, abs(u - 0.3 - 0.05 * math.sin(v * 8))) * 0.9
            grass = max(0.0, 1 - rock - mud - track)
            row += bytes(round(w * 255) for w in (grass, track, rock, mud))
        rows.append(bytes(row))
    png(root, name + "_splat", SPLAT, SPLAT, rows, 6, 8)


def write_layer(root, name, base, spread, seed):
    rng = random.Random(seed)
    n = 64
    rows = []
    for _ in range(n):
        row = bytearray()
        for _ in range(n):
            k = 1 + rng.uniform(-spread, spread)
            row += bytes(min(255, max(0, round(c * k * 255))) for c in base)
        rows.append(bytes(row))
    png(root, name, n, n, rows, 2, 8)


def main():
    root = content_json.out_dir(__doc__)
    write_terrain(root, "River", river_valley, 0.12)
    write_layer(root, "grass", (0.32, 0.5, 0.2), 0.18, 1)
    write_layer(root, "dirt", (0.5, 0.38, 0.25), 0.2, 2)
    write_layer(root, "rock", (0.5, 0.5, 0.48), 0.25, 3)
    write_layer(root, "mud", (0.3, 0.22, 0.14), 0.15, 4)


if __name__ == "__main__":
    main()
