#!/usr/bin/env python3
"""Writes the animated glTF models of the gltf_animation example case (examples/cases/gltf_animation/res/) and the
animated seed inputs of the glTF load fuzz target (fuzz/corpus/gltf_load_fuzz/animated_*).

  * box.gltf: a red box of edge 100 whose clip "slide" moves it from (-100, 0, 0) to (100, 0, 0)
    and turns it a quarter turn about y over one second (keys every 0.25 s).
  * shape.gltf: a green box of edge 60 with one morph target that moves each side 30 further out along
    x; its clip "grow" keys that target's weight from 0 to 1 over one second, so the shape's width
    goes from 60 to 120.

The seeds are the two models and three variants of the box whose clip is written otherwise: its
times and places interleaved in one strided view, place values of unsigned shorts, and fewer
place values than keys.

Buffers are embedded as base64 data URIs, so every file stands alone. Run it from the repository
root; the output is committed.
"""
import base64
import json
import math
import struct
from pathlib import Path

CASE = Path("examples/cases/gltf_animation/res")
SEEDS = Path("fuzz/corpus/gltf_load_fuzz")
FLOAT, USHORT = 5126, 5123


def box(half):
    """Positions and normals of a box's 24 corners (4 per face) and its 36 indices."""
    positions, normals, indices = [], [], []
    for axis in range(3):
        for sign in (1.0, -1.0):
            u, v = (axis + 1) % 3, (axis + 2) % 3
            base = len(positions)
            for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis], p[u], p[v] = sign * half, a * half, b * half * sign
                positions.append(p)
                n = [0.0, 0.0, 0.0]
                n[axis] = sign
                normals.append(n)
            indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return positions, normals, indices


class Gltf:
    def __init__(self):
        self.data = bytearray()
        self.doc = {"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "scene": 0, "nodes": [],
                    "meshes": [], "materials": [],
                    "accessors": [], "bufferViews": [], "animations": []}

    def view(self, raw, stride=None):
        while len(self.data) % 4:
            self.data.append(0)
        entry = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)}
        if stride:
            entry["byteStride"] = stride
        self.data += raw
        self.doc["bufferViews"].append(entry)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, view, count, kind, component=FLOAT, offset=0, bounds=None, normalized=False):
        entry = {"bufferView": view, "byteOffset": offset, "componentType": component, "count": count, "type": kind}
        if bounds:
            entry["min"], entry["max"] = bounds
        if normalized:
            entry["normalized"] = True
        self.doc["accessors"].append(entry)
        return len(self.doc["accessors"]) - 1

    def floats(self, rows, kind):
        flat = [x for row in rows for x in (row if isinstance(row, (list, tuple)) else [row])]
        bounds = None
        if kind == "VEC3" and rows and isinstance(rows[0], (list, tuple)):
            bounds = ([min(r[i] for r in rows) for i in range(3)], [max(r[i] for r in rows) for i in range(3)])
        if kind == "SCALAR":
            bounds = ([min(flat)], [max(flat)])
        return self.accessor(self.view(struct.pack("<%df" % len(flat), *flat)), len(rows), kind, bounds=bounds)

    def mesh(self, name, half, colour, targets=()):
        positions, normals, indices = box(half)
        primitive = {"attributes": {"POSITION": self.floats(positions, "VEC3"), "NORMAL": self.floats(normals, "VEC3")},
                     "indices": self.accessor(self.view(struct.pack("<%dH" % len(indices), *indices)), len(indices), "SCALAR",
                                              component=5123),
                     "material": len(self.doc["materials"])}
        # A "texture_rgba" material is drawn unlit in its base colour: flat, so a frame shows the
        # model's silhouette whatever the lights.
        self.doc["materials"].append({"name": name + "_texture_rgba", "pbrMetallicRoughness": {"baseColorFactor": colour}})
        if targets:
            primitive["targets"] = [{"POSITION": self.floats(t, "VEC3")} for t in targets]
        mesh = {"name": name, "primitives": [primitive]}
        if targets:
            mesh["weights"] = [0.0] * len(targets)
        self.doc["meshes"].append(mesh)
        self.doc["nodes"].append({"name": name, "mesh": len(self.doc["meshes"]) - 1})
        return self.doc["nodes"][-1]

    def animation(self, name, channels):
        samplers, entries = [], []
        for path, times, values in channels:
            samplers.append({"input": times, "output": values, "interpolation": "LINEAR"})
            entries.append({"sampler": len(samplers) - 1, "target": {"node": 0, "path": path}})
        self.doc["animations"].append({"name": name, "channels": entries, "samplers": samplers})

    def text(self):
        doc = dict(self.doc)
        doc["buffers"] = [{"byteLength": len(self.data),
                           "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(self.data)).decode()}]
        return json.dumps(doc, indent=1) + "\n"


TIMES = [0.0, 0.25, 0.5, 0.75, 1.0]


def box_places():
    return [[-100.0 + 200.0 * t, 0.0, 0.0] for t in TIMES]


def box_turns():
    return [[0.0, math.sin(math.pi / 4 * t), 0.0, math.cos(math.pi / 4 * t)] for t in TIMES]


def box_model(places="floats"):
    g = Gltf()
    # The box rests where its clip starts, so that its first frame, before any time has passed,
    # shows it there.
    g.mesh("box", 50.0, [1.0, 0.0, 0.0, 1.0])["translation"] = box_places()[0]
    times = g.floats(TIMES, "SCALAR")
    if places == "interleaved":
        rows = [struct.pack("<4f", t, *p) for t, p in zip(TIMES, box_places())]
        view = g.view(b"".join(rows), stride=16)
        times = g.accessor(view, len(TIMES), "SCALAR", offset=0)
        place = g.accessor(view, len(TIMES), "VEC3", offset=4)
    elif places == "ushort":
        flat = [int((x + 100.0) / 200.0 * 65535) for p in box_places() for x in p]
        place = g.accessor(g.view(struct.pack("<%dH" % len(flat), *flat)), len(TIMES), "VEC3", component=USHORT,
                           normalized=True)
    elif places == "short":
        place = g.floats(box_places()[:2], "VEC3")
    else:
        place = g.floats(box_places(), "VEC3")
    g.animation("slide", [("translation", times, place), ("rotation", g.floats(TIMES, "SCALAR"), g.floats(box_turns(), "VEC4"))])
    return g.text()


def shape_model():
    g = Gltf()
    positions, _, _ = box(30.0)
    g.mesh("shape", 30.0, [0.0, 1.0, 0.0, 1.0], targets=[[[math.copysign(30.0, p[0]), 0.0, 0.0] for p in positions]])
    g.animation("grow", [("weights", g.floats([0.0, 1.0], "SCALAR"), g.floats([0.0, 1.0], "SCALAR"))])
    return g.text()


def main():
    outputs = {CASE / "box.gltf": box_model(), CASE / "shape.gltf": shape_model(),
               SEEDS / "animated_box.gltf": box_model(), SEEDS / "animated_shape.gltf": shape_model(),
               SEEDS / "animated_box_interleaved.gltf": box_model("interleaved"),
               SEEDS / "animated_box_ushort_places.gltf": box_model("ushort"),
               SEEDS / "animated_box_short_places.gltf": box_model("short")}
    for path, text in outputs.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        print(path)


if __name__ == "__main__":
    main()
