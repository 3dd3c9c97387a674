#!/usr/bin/env python3
"""Writes the hat of the head example case (examples/cases/head/res/hat.gltf).

The hat stands above its origin, which the case puts on the tracked head's nose tip: a crown
140 wide and 140 high over a brim 220 wide and 40 high, both flat boxes 2 deep facing +z, so that
the default camera, looking down -z, sees the hat as two rectangles at its own depth. It is pure
green (no camera frame of a face shows that colour), not metallic and fully rough, so a light
straight from the camera shades it evenly.

HAT_BOXES is what the case's check reads the hat's outline from; keep the two in step. Buffers are
embedded as base64 data URIs. Run it from the repository root; the output is committed.
"""
from pathlib import Path

from gltf_animation_case_res import Gltf, box

CASE = Path("examples/cases/head/res")
# Each box as (left, right, bottom, top) in the hat's own units, z from -1 to 1.
HAT_BOXES = [(-110.0, 110.0, 380.0, 420.0), (-70.0, 70.0, 420.0, 560.0)]
GREEN = [0.0, 1.0, 0.0, 1.0]


def hat_model(half_depth=1.0, colour=GREEN):
    """The hat's glTF text: HAT_BOXES, each from z = -half_depth to half_depth, in `colour`."""
    positions, normals, indices = [], [], []
    unit_positions, unit_normals, unit_indices = box(1.0)
    for left, right, bottom, top in HAT_BOXES:
        base = len(positions)
        for x, y, z in unit_positions:
            positions.append([(left + right) / 2 + x * (right - left) / 2, (bottom + top) / 2 + y * (top - bottom) / 2,
                              z * half_depth])
        normals += unit_normals
        indices += [base + i for i in unit_indices]
    g = Gltf()
    primitive = {"attributes": {"POSITION": g.floats(positions, "VEC3"), "NORMAL": g.floats(normals, "VEC3")},
                 "indices": g.accessor(g.view(bytes().join(i.to_bytes(2, "little") for i in indices)), len(indices),
                                       "SCALAR", component=5123),
                 "material": 0}
    g.doc["materials"].append({"name": "hat", "pbrMetallicRoughness": {
        "baseColorFactor": colour, "metallicFactor": 0.0, "roughnessFactor": 1.0}})
    g.doc["meshes"].append({"name": "hat", "primitives": [primitive]})
    g.doc["nodes"].append({"name": "hat", "mesh": 0})
    del g.doc["animations"]
    return g.text()


def main():
    path = CASE / "hat.gltf"
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(hat_model())
    print(path)


if __name__ == "__main__":
    main()
