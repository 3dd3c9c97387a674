#!/usr/bin/env python3
"""Writes the glTF models of the cube example case (examples/cases/cube/res/model/).

  * cube.gltf: a cube of edge 200 standing on the plane y = 0, centred on the y axis, each face with
    its own four vertices and outward normal, so that the light shades every face flat.
  * ground.gltf: an 800 x 800 square in the plane y = 0, centred on the origin, facing +y.

Both are grey (0.7) and lit by their metallic-roughness values: not metallic, roughness 0.9. Each
model's vertices (positions, then normals, as floats) and 16-bit indices are in its own .bin file.

Run it from the repository root; the output is committed.
"""
import json
import struct
from pathlib import Path

OUT = Path("examples/cases/cube/res/model")
EDGE = 200.0
GROUND = 800.0
GREY = {"name": "grey", "pbrMetallicRoughness": {
    "baseColorFactor": [0.7, 0.7, 0.7, 1.0], "metallicFactor": 0.0, "roughnessFactor": 0.9}}


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def quad(centre, u, v):
    """Four corners counter-clockwise about u x v, and that normal."""
    normal = cross(u, v)
    length = sum(c * c for c in normal) ** 0.5
    normal = tuple(c / length for c in normal)
    corners = []
    for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        corners.append(tuple(centre[i] + su * u[i] + sv * v[i] for i in range(3)))
    return corners, normal


def box_faces(centre, half):
    """The six faces of an axis-aligned box with those half extents, each with its outward normal."""
    axes = [(1, 0, 0), (0, 1, 0), (0, 0, 1)]
    faces = []
    for axis in range(3):
        for sign in (1, -1):
            n = [0.0, 0.0, 0.0]
            n[axis] = float(sign)
            u_axis, v_axis = (axis + 1) % 3, (axis + 2) % 3
            u = tuple(c * half[u_axis] for c in axes[u_axis])
            v = tuple(c * half[v_axis] for c in axes[v_axis])
            if sign < 0:
                u, v = v, u
            face_centre = tuple(centre[i] + n[i] * half[i] for i in range(3))
            faces.append(quad(face_centre, u, v))
    return faces


def cube_faces():
    h = EDGE / 2
    return box_faces((0.0, h, 0.0), (h, h, h))


def ground_faces():
    h = GROUND / 2
    return [quad((0.0, 0.0, 0.0), (0.0, 0.0, h), (h, 0.0, 0.0))]


def write_model(name, faces, out=OUT, material=GREY):
    positions, normals, indices = [], [], []
    for corners, normal in faces:
        first = len(positions)
        positions.extend(corners)
        normals.extend([normal] * 4)
        indices.extend([first, first + 1, first + 2, first, first + 2, first + 3])
    body = b"".join(struct.pack("<3f", *p) for p in positions)
    body += b"".join(struct.pack("<3f", *n) for n in normals)
    index_offset = len(body)
    body += struct.pack("<%dH" % len(indices), *indices)
    while len(body) % 4:
        body += b"\0"
    count = len(positions)
    model = {
        "asset": {"version": "2.0", "generator": "tools/cube_case_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name.capitalize(), "mesh": 0}],
        "meshes": [{"name": name, "primitives": [{
            "attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0}]}],
        "materials": [material],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3",
             "min": [min(p[i] for p in positions) for i in range(3)],
             "max": [max(p[i] for p in positions) for i in range(3)]},
            {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": count * 12},
            {"buffer": 0, "byteOffset": count * 12, "byteLength": count * 12},
            {"buffer": 0, "byteOffset": index_offset, "byteLength": len(indices) * 2},
        ],
        "buffers": [{"uri": name + ".bin", "byteLength": len(body)}],
    }
    out.mkdir(parents=True, exist_ok=True)
    (out / (name + ".bin")).write_bytes(body)
    (out / (name + ".gltf")).write_text(json.dumps(model, indent=1) + "\n")


def main():
    write_model("cube", cube_faces())
    write_model("ground", ground_faces())
    print("wrote", OUT)


if __name__ == "__main__":
    main()
