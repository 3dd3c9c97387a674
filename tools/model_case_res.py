#!/usr/bin/env python3
"""Writes the model file of the model example case (examples/cases/model/res/model/model.pod).

The file is written block by block from the format's block tables: every block is an identifier and
a length (both 32-bit, little-endian) before its content; a block of sub-blocks opens with its
identifier and length 0 and closes with the identifier | 0x80000000 and length 0. It holds:

  * the card: a 120 x 120 square facing +z, on node "card", moved by three position keys from
    x = -180 through 0 to 180 at y = 250, unlit red;
  * the bar: 300 x 60 along x about the origin, skinned on one bone batch of two bones, unlit green;
    vertices left of x = 0 on bone "root", the others on bone "tip", which turns about z through an
    eighth (frame 1) to a quarter (frame 2), so that at frame 2 the bar's right half points down.

Three frames at one frame a second. Run it from the repository root; the output is committed.
"""
import math
import struct
from pathlib import Path

OUT = Path("examples/cases/model/res/model/model.pod")

FRAMES = 3
FPS = 1
CARD_HALF = 60.0
CARD_KEYS = [(-180.0, 250.0, 0.0), (0.0, 250.0, 0.0), (180.0, 250.0, 0.0)]
BAR_COLUMNS = [-150.0, -75.0, 0.0, 75.0, 150.0]
BAR_HALF_HEIGHT = 30.0
RED = (0.9, 0.1, 0.1)
GREEN = (0.1, 0.8, 0.2)
# The tip bone's turn about z at each frame, in quarter turns; a key (0, 0, sin a, cos a) turns x
# towards -y.
TIP_TURNS = [0.0, 0.5, 1.0]

# Data type codes of vertex and index data.
FLOAT32, UINT16, UINT8 = 1, 3, 10


class Blocks:
    def __init__(self):
        self.data = bytearray()

    def block(self, ident, content=b""):
        self.data += struct.pack("<II", ident, len(content)) + content
        return self

    def open(self, ident):
        return self.block(ident)

    def close(self, ident):
        self.data += struct.pack("<II", ident | 0x80000000, 0)
        return self

    def word(self, ident, value):
        return self.block(ident, struct.pack("<i" if value < 0 else "<I", value))

    def words(self, ident, values):
        return self.block(ident, struct.pack("<%dI" % len(values), *values))

    def floats(self, ident, values):
        return self.block(ident, struct.pack("<%df" % len(values), *values))

    def text(self, ident, value):
        return self.block(ident, value.encode() + b"\0")


def attribute(pod, ident, data_type, width, stride, offset):
    """An attribute of the mesh's interleaved block: type, components, stride, offset."""
    pod.open(ident).word(9000, data_type).word(9001, width).word(9002, stride).word(9003, offset).close(ident)


def faces(pod, indices):
    pod.open(6003).word(9000, UINT16).block(9003, struct.pack("<%dH" % len(indices), *indices)).close(6003)


def card_mesh(pod):
    h = CARD_HALF
    corners = [(-h, -h, 0.0), (h, -h, 0.0), (h, h, 0.0), (-h, h, 0.0)]
    vertices = b"".join(struct.pack("<3f", *c) for c in corners)
    pod.open(2012).word(6000, len(corners)).word(6001, 2).block(6014, vertices)
    faces(pod, [0, 1, 2, 0, 2, 3])
    attribute(pod, 6006, FLOAT32, 3, 12, 0)
    pod.close(2012)


def bar_mesh(pod):
    # Position, four bone index bytes, one weight: 20 bytes a vertex.
    vertices = b""
    for x in BAR_COLUMNS:
        for y in (-BAR_HALF_HEIGHT, BAR_HALF_HEIGHT):
            vertices += struct.pack("<3f4Bf", x, y, 0.0, 1 if x > 0 else 0, 0, 0, 0, 1.0)
    indices = []
    for c in range(len(BAR_COLUMNS) - 1):
        a = 2 * c
        indices += [a, a + 2, a + 1, a + 1, a + 2, a + 3]
    pod.open(2012).word(6000, 2 * len(BAR_COLUMNS)).word(6001, len(indices) // 3).block(6014, vertices)
    faces(pod, indices)
    attribute(pod, 6006, FLOAT32, 3, 20, 0)
    attribute(pod, 6012, UINT8, 4, 20, 12)
    attribute(pod, 6013, FLOAT32, 1, 20, 16)
    # One batch: bones "root" (node 2) and "tip" (node 3), all faces from face 0.
    pod.words(6015, [2, 3]).words(6016, [2]).words(6017, [0]).word(6018, 2)
    pod.close(2012)


def node(pod, name, mesh, material, parent, positions=None, rotations=None):
    pod.open(2013).word(5000, mesh).text(5001, name).word(5002, material).word(5003, parent)
    flags = 0
    if positions:
        pod.floats(5007, [v for key in positions for v in key])
        flags |= 1
    if rotations:
        pod.floats(5008, [v for key in rotations for v in key])
        flags |= 2
    if flags:
        pod.word(5012, flags)
    pod.close(2013)


def material(pod, name, diffuse):
    pod.open(2015).text(3000, name).word(3001, -1).floats(3002, [1.0]).floats(3004, list(diffuse)).close(2015)


def model():
    pod = Blocks()
    pod.text(1000, "AB.POD.2.0")
    pod.open(1001)
    pod.word(2004, 2).word(2005, 4).word(2006, 2).word(2007, 0).word(2008, 2).word(2009, FRAMES).word(2017, FPS)
    card_mesh(pod)
    bar_mesh(pod)
    material(pod, "red", RED)
    material(pod, "green", GREEN)
    node(pod, "card", 0, 0, -1, positions=CARD_KEYS)
    node(pod, "bar", 1, 1, -1)
    node(pod, "root", -1, -1, -1)
    turns = [math.pi / 4 * t for t in TIP_TURNS]
    node(pod, "tip", -1, -1, 2, rotations=[(0.0, 0.0, math.sin(a), math.cos(a)) for a in turns])
    pod.close(1001)
    return bytes(pod.data)


def main():
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(model())


if __name__ == "__main__":
    main()
