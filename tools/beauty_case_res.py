#!/usr/bin/env python3
"""Writes the resources of the beauty example case (examples/cases/beauty/res/, and the same into
examples/cases/showcase/res/, whose chain draws the same look) from the face model.

Every image is laid out as the makeup layer that draws it samples it, so the makeup lands on the
features whatever face the tracker reports:

  * lips_mask.png and lips_colour.png: the lips layer's mesh, whose texture coordinates are the dense
    layout's with v mapped through v / 0.4 - 0.5. The mask's red channel covers the lips with the
    mouth closed, its green channel the lips without the mouth's opening (the layer paints with the
    green one); the colour is a berry tint, multiplied into the lips, a little lighter on the lower lip.
  * blush.png: the cheeks layer's mesh, which uses the dense layout as it is: a soft round blush on
    each cheek, multiplied into the skin.
  * grade.png: a 16-level colour table (64 x 64, 4 x 4 tiles, tile k blue level k, x red, y green)
    of a warm grade: reds and greens lifted a little, blues lowered.
  * knead.json: the face reshaping: "faceThin" narrows the lower face about its middle line,
    "eyeScale" widens each eye about its centre.

The layouts come from main/src/engine/base/data/face_model_tables.cpp (written by
face_model_tables.py), read as the engine reads them. A layer samples its image at (u, 1 - v), so
image row 0 is v = 1: the images stand upright as the face does in its layout (y up).

Run it from the repository root; the output is committed.
"""
import json
import math
import re
import struct
import sys
import zlib
from pathlib import Path

TABLES = Path("main/src/engine/base/data/face_model_tables.cpp")
# The showcase case draws the same look as the beauty case, from its own copy of the images (each
# case folder is self-contained).
OUTS = [Path("examples/cases/beauty/res"), Path("examples/cases/showcase/res")]

# Landmark rings in the face model's order.
OUTER_LIPS = [58, 116, 59, 117, 60, 118, 61, 119, 62, 120, 63, 121, 64, 122, 65, 123]
MOUTH_OPENING = [66, 70, 67, 71, 68, 125, 69, 124]
EYES = [([17, 91, 16, 90, 15, 89, 14, 88, 13, 95, 20, 94, 19, 93, 18, 92], 453),
        ([30, 98, 31, 99, 32, 100, 33, 101, 34, 102, 35, 103, 36, 104, 37, 105], 454)]
CONTOUR = [0, 72, 1, 73, 2, 74, 3, 75, 4, 76, 5, 77, 6, 78, 7, 79, 8, 80, 9, 81, 10, 82, 11, 83, 12]
# The middle of each cheek's grid of landmarks.
CHEEKS = [136, 145]

# The lips layer's map of the dense layout's v, as the landmark store hands its mesh over.
LIPS_V_DIVISOR, LIPS_V_OFFSET = 0.4, 0.5

LIPS_SIZE = 256
BLUSH_SIZE = 256
LIP_TINT_UPPER = (178, 52, 92)
LIP_TINT_LOWER = (196, 70, 104)
BLUSH_TINT = (255, 128, 138)
BLUSH_ALPHA = 0.8
# The blush's radius in face widths (the neutral face is the unit square).
BLUSH_RADIUS = 0.09
LUT_LEVELS = 16
FACE_THIN_RATIO = 0.08
# How far from the exact mirror place a point may lie and still be taken as a point's mirror.
MIRROR_SLACK = 0.004
EYE_SCALE_RATIO = 0.3


def read_table(name):
    """Rows of the C array `name` of the tables file, as lists of numbers."""
    text = TABLES.read_text()
    start = re.search(r"\b%s\[[^\]]*\]\[[^\]]*\] = \{" % name, text)
    if not start:
        sys.exit("%s: no table %s" % (TABLES, name))
    body = text[start.end():text.index("};", start.end())]
    return [[float(v.rstrip("f")) for v in row.split(",")] for row in re.findall(r"\{([^{}]*)\}", body)]


def write_png(path, width, height, rgba):
    """rgba: width * height (r, g, b, a) tuples of 0-255, row 0 first."""
    rows = b"".join(b"\0" + bytes(v for p in rgba[y * width:(y + 1) * width] for v in p) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                     chunk(b"IEND", b""))


def write_flat_pngs(folder, looks, size):
    """looks: file name -> (r, g, b, a); each a size x size image of that one colour in the folder."""
    folder.mkdir(parents=True, exist_ok=True)
    for name, colour in looks.items():
        write_png(folder / name, size, size, [colour] * (size * size))


def inside(ring, x, y):
    hit = False
    for (ax, ay), (bx, by) in zip(ring, ring[-1:] + ring[:-1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def distance_to_ring(ring, x, y):
    best = float("inf")
    for (ax, ay), (bx, by) in zip(ring, ring[-1:] + ring[:-1]):
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
        best = min(best, math.hypot(ax + t * dx - x, ay + t * dy - y))
    return best


def coverage(ring, x, y, feather):
    """How much of a pixel at (x, y) the ring covers, with edges `feather` pixels soft."""
    d = distance_to_ring(ring, x, y)
    return max(0.0, min(1.0, 0.5 + (d if inside(ring, x, y) else -d) / feather))


def to_image(uv, size, v_map=lambda v: v):
    """A layout point (u, v) in pixels of a size x size image that the layer samples at (u, 1 - v)."""
    return (uv[0] * size, (1.0 - v_map(uv[1])) * size)


def lips_images(out, texcoords):
    lips_v = lambda v: v / LIPS_V_DIVISOR - LIPS_V_OFFSET
    outer = [to_image(texcoords[i], LIPS_SIZE, lips_v) for i in OUTER_LIPS]
    opening = [to_image(texcoords[i], LIPS_SIZE, lips_v) for i in MOUTH_OPENING]
    mouth_line = sum(p[1] for p in opening) / len(opening)
    mask, colour = [], []
    for row in range(LIPS_SIZE):
        for column in range(LIPS_SIZE):
            x, y = column + 0.5, row + 0.5
            closed = coverage(outer, x, y, 1.5)
            open_ = closed * (1.0 - coverage(opening, x, y, 1.5))
            mask.append((round(255 * closed), round(255 * open_), 0, 255))
            tint = LIP_TINT_LOWER if y > mouth_line else LIP_TINT_UPPER
            colour.append(tint + (255,))
    write_png(out / "lips_mask.png", LIPS_SIZE, LIPS_SIZE, mask)
    write_png(out / "lips_colour.png", LIPS_SIZE, LIPS_SIZE, colour)


def layout_scale(texcoords, neutral, axis):
    """How far the dense layout moves along `axis` for a unit of the neutral face (a least-squares
    fit over the landmarks the face model gives both places of)."""
    pairs = [(neutral[i][axis], texcoords[i][axis]) for i in range(len(neutral))]
    mx = sum(a for a, _ in pairs) / len(pairs)
    my = sum(b for _, b in pairs) / len(pairs)
    return sum((a - mx) * (b - my) for a, b in pairs) / sum((a - mx) ** 2 for a, _ in pairs)


def blush_image(out, texcoords, neutral):
    # The layout stretches the face unevenly (u and v scale differently), so a blush round on the
    # face is an ellipse in the image, its radii the layout's scale in each direction.
    su, sv = layout_scale(texcoords, neutral, 0), layout_scale(texcoords, neutral, 1)
    centres = [to_image(texcoords[i], BLUSH_SIZE) for i in CHEEKS]
    ru, rv = BLUSH_RADIUS * su * BLUSH_SIZE, BLUSH_RADIUS * sv * BLUSH_SIZE
    pixels = []
    for row in range(BLUSH_SIZE):
        for column in range(BLUSH_SIZE):
            x, y = column + 0.5, row + 0.5
            weight = max(math.exp(-2.0 * (((x - cx) / ru) ** 2 + ((y - cy) / rv) ** 2)) for cx, cy in centres)
            alpha = BLUSH_ALPHA * weight
            pixels.append(BLUSH_TINT + (round(255 * alpha) if alpha > 0.01 else 0,))
    write_png(out / "blush.png", BLUSH_SIZE, BLUSH_SIZE, pixels)


def warm(r, g, b):
    """The grade on colours of 0-1: warmer and a touch brighter in the mid tones."""
    lift = lambda c, k: min(1.0, c + k * c * (1.0 - c))
    return lift(r, 0.28) * 1.02, lift(g, 0.10), b * 0.88 + 0.02


def grade_image(out):
    side = LUT_LEVELS * int(round(math.sqrt(LUT_LEVELS)))
    tiles = side // LUT_LEVELS
    pixels = []
    for y in range(side):
        for x in range(side):
            r, g = (x % LUT_LEVELS) / (LUT_LEVELS - 1), (y % LUT_LEVELS) / (LUT_LEVELS - 1)
            b = ((y // LUT_LEVELS) * tiles + x // LUT_LEVELS) / (LUT_LEVELS - 1)
            pixels.append(tuple(max(0, min(255, round(255 * c))) for c in warm(r, g, b)) + (255,))
    write_png(out / "grade.png", side, side, pixels)


def knead(out, texcoords, face_mesh):
    meshed = sorted({i for triangle in face_mesh for i in triangle})

    def stretch(origin, target, ratio):
        return {"knead_type": "one_point_stretch", "origin_index": origin, "target_index": target,
                "ratio": round(ratio, 4)}

    # "faceThin" narrows the lower face about its middle line: every point of the face mesh inside
    # the contour (the contour too) and its mirror are drawn towards each other by one part of their
    # distance for their height, so each row is scaled as a whole and no triangle folds over; the
    # part is largest at the chin's height and fades to nothing at the eyes'.
    contour = [texcoords[i] for i in CONTOUR]
    middle_u = texcoords[CONTOUR[len(CONTOUR) // 2]][0]
    chin_v = texcoords[CONTOUR[len(CONTOUR) // 2]][1]
    eyes_v = 0.5 * (texcoords[EYES[0][1]][1] + texcoords[EYES[1][1]][1])
    thin = []
    for left in meshed:
        u, v = texcoords[left]
        if u >= middle_u - MIRROR_SLACK or not (left in CONTOUR or inside(contour, u, v)) or v >= eyes_v:
            continue
        # The contour's mirror is its own (the model places a few of its points by hand); any other
        # point's is the one at its mirror place.
        if left in CONTOUR:
            mirrors = [CONTOUR[-1 - CONTOUR.index(left)]]
        else:
            mirrors = [i for i in meshed if abs(texcoords[i][0] - (2 * middle_u - u)) < MIRROR_SLACK
                       and abs(texcoords[i][1] - v) < MIRROR_SLACK]
        if len(mirrors) != 1:
            continue
        right = mirrors[0]
        weight = ((eyes_v - v) / (eyes_v - chin_v)) ** 0.5
        thin.append({"knead_type": "two_point_symmetric_stretch_distance", "origin_index": left,
                     "target_index": right, "distance_origin": right, "distance_target": left,
                     "ratio": round(FACE_THIN_RATIO * min(1.0, weight), 4)})
    eyes = []
    for ring, centre in EYES:
        outline = [texcoords[i] for i in ring]
        # The ring and every point of the face mesh inside it, so the whole eye grows as one.
        inner = [i for i in meshed if i != centre and i not in ring and inside(outline, *texcoords[i])]
        eyes += [stretch(i, centre, EYE_SCALE_RATIO) for i in ring + inner]
    config = {"face_knead_config": [{"knead_name": "faceThin", "knead_list": thin},
                                    {"knead_name": "eyeScale", "knead_list": eyes}]}
    # One operation a line, so that a change of the layout reads as a short diff.
    entries = []
    for entry in config["face_knead_config"]:
        items = ",\n".join("    " + json.dumps(item) for item in entry["knead_list"])
        entries.append('  {"knead_name": "%s", "knead_list": [\n%s\n  ]}' % (entry["knead_name"], items))
    (out / "knead.json").write_text('{"face_knead_config": [\n' + ",\n".join(entries) + "\n]}\n")


def main():
    texcoords = [tuple(row) for row in read_table("kDenseTexcoords")]
    neutral = [tuple(row) for row in read_table("kStandardFace")]
    face_mesh = [tuple(int(v) for v in row) for row in read_table("kFaceMesh")]
    for out in OUTS:
        out.mkdir(parents=True, exist_ok=True)
        lips_images(out, texcoords)
        blush_image(out, texcoords, neutral)
        grade_image(out)
        knead(out, texcoords, face_mesh)


if __name__ == "__main__":
    main()
