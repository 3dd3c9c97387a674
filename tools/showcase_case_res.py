#!/usr/bin/env python3
"""Writes the showcase example case's own resources (examples/cases/showcase/res/); its beauty
images come from beauty_case_res.py.

  * texture/sparkle.png: the sparkles' sprite, a round dot of one flat cyan no frame of the
    synthetic face holds, opaque inside and clear outside, so that a check can count sparkle pixels
    exactly (the particles blend by alpha and start at full colour).
  * particles/sparkle.json: the particle system above the hat: a few dozen sparkles rising from a
    flat box, each living about a second.
  * ground.gltf, box.gltf: the ground slab (1200 wide, 400 high, 300 deep) and the falling box
    (edge 90), each centred on its origin (a body's box shape is fitted about the node's origin),
    flat colours, fully rough.
  * hat.gltf: the head case's hat (head_case_res.py), 50 deep rather than 2, so that it is more than
    four times as wide as deep and a quarter turn shows it narrow.

Run it from the repository root; the output is committed.
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402
from gltf_animation_case_res import Gltf, box  # noqa: E402
from head_case_res import hat_model  # noqa: E402

OUT = Path("examples/cases/showcase/res")
SPARKLE = (40, 235, 255, 255)
CLEAR = (0, 0, 0, 0)
SPRITE = 16
GROUND_COLOUR = [0.25, 0.2, 0.8, 1.0]
BOX_COLOUR = [1.0, 0.45, 0.05, 1.0]
# Half width, half height, half depth.
GROUND_SIZE = (600.0, 200.0, 150.0)
BOX_SIZE = (45.0, 45.0, 45.0)
HAT_HALF_DEPTH = 25.0

SETTINGS = {
    "name": "sparkle",
    "particleCountMax": 64,
    "material": {"blendMode": "alpha", "textureName": "sparkle.png", "texturePath": "res/texture/",
                 "frameCount": 1, "frameColums": 1, "frameRows": 1},
    "particle": {"sizeStartMin": 14, "sizeStartMax": 18, "sizeEndMin": 10, "sizeEndMax": 12,
                 "lifeTimeMin": 900, "lifeTimeMax": 1200,
                 "colorStart": "255, 255, 255, 255", "colorEnd": "255, 255, 255, 255",
                 "velocity": "0, 90, 0", "velocityVar": "70, 30, 0"},
    "emission": {"emitterShape": "box", "emitterShapeParam": {"box": {"boxLengthX": 120, "boxLengthY": 10,
                                                                        "boxLengthZ": 10}},
                 "emissionRate": 40, "emissionLoop": -1},
    "render": {"billboardType": "billboard"},
}


def sprite():
    centre = (SPRITE - 1) / 2
    radius = SPRITE / 2 - 1
    return [SPARKLE if (x - centre) ** 2 + (y - centre) ** 2 <= radius * radius else CLEAR
            for y in range(SPRITE) for x in range(SPRITE)]


def block(size, colour, name):
    """A box of the given half extents about the origin, in one flat colour."""
    unit_positions, normals, indices = box(1.0)
    positions = [[x * size[0], y * size[1], z * size[2]] for x, y, z in unit_positions]
    g = Gltf()
    primitive = {"attributes": {"POSITION": g.floats(positions, "VEC3"), "NORMAL": g.floats(normals, "VEC3")},
                 "indices": g.accessor(g.view(bytes().join(i.to_bytes(2, "little") for i in indices)), len(indices),
                                       "SCALAR", component=5123),
                 "material": 0}
    g.doc["materials"].append({"name": name, "pbrMetallicRoughness": {
        "baseColorFactor": colour, "metallicFactor": 0.0, "roughnessFactor": 1.0}})
    g.doc["meshes"].append({"name": name, "primitives": [primitive]})
    g.doc["nodes"].append({"name": name, "mesh": 0})
    del g.doc["animations"]
    return g.text()


def main():
    (OUT / "texture").mkdir(parents=True, exist_ok=True)
    (OUT / "particles").mkdir(parents=True, exist_ok=True)
    write_png(OUT / "texture" / "sparkle.png", SPRITE, SPRITE, sprite())
    (OUT / "ground.gltf").write_text(block(GROUND_SIZE, GROUND_COLOUR, "ground"))
    (OUT / "box.gltf").write_text(block(BOX_SIZE, BOX_COLOUR, "box"))
    (OUT / "particles" / "sparkle.json").write_text(json.dumps(SETTINGS, indent=2) + "\n")
    (OUT / "hat.gltf").write_text(hat_model(half_depth=HAT_HALF_DEPTH))


if __name__ == "__main__":
    main()
