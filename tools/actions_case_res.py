#!/usr/bin/env python3
"""Writes the models and images of the actions example case (examples/cases/actions/res/):

  * box.gltf: a red box of edge 80, drawn unlit, whose node the case's script carries along a
    Bezier path.
  * quad.gltf: a quad 240 wide and 120 high facing the camera, drawn unlit with the texture
    grey.png (a flat grey) until the script replaces its texture with tiles.png.
  * grey.png: 8x8 flat grey; tiles.png: 64x64 in four flat quadrants, blue top left, green top
    right, white bottom left, black bottom right (image row 0 at the top).

The models are built by the glTF writer of tools/gltf_animation_case_res.py and the images by the
PNG writer of tools/beauty_case_res.py. Buffers are embedded as base64 data URIs. Run it from the
repository root; the outputs are committed.
"""
import struct
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402
from gltf_animation_case_res import Gltf  # noqa: E402

CASE = Path("examples/cases/actions/res")
QUADRANTS = [[(0, 0, 255, 255), (0, 255, 0, 255)], [(255, 255, 255, 255), (0, 0, 0, 255)]]


def box_model():
    g = Gltf()
    g.mesh("box", 40.0, [1.0, 0.0, 0.0, 1.0])
    del g.doc["animations"]
    return g.text()


def quad_model():
    g = Gltf()
    del g.doc["animations"]
    corners = [(-120.0, -60.0), (120.0, -60.0), (120.0, 60.0), (-120.0, 60.0)]
    # The engine's textures hold an image's row 0 at v = 1, so the image stands upright on the quad.
    uvs = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    indices = [0, 1, 2, 0, 2, 3]
    primitive = {"attributes": {"POSITION": g.floats([[x, y, 0.0] for x, y in corners], "VEC3"),
                                "NORMAL": g.floats([[0.0, 0.0, 1.0]] * 4, "VEC3"),
                                "TEXCOORD_0": g.floats([list(uv) for uv in uvs], "VEC2")},
                 "indices": g.accessor(g.view(struct.pack("<6H", *indices)), 6, "SCALAR", component=5123),
                 "material": 0}
    # A "texture_rgba" material is drawn unlit: the texture's colours reach the frame as they are.
    g.doc["materials"].append({"name": "quad_texture_rgba",
                               "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}})
    g.doc["textures"] = [{"source": 0, "sampler": 0}]
    g.doc["samplers"] = [{"magFilter": 9729, "minFilter": 9729}]
    g.doc["images"] = [{"uri": "grey.png"}]
    g.doc["meshes"].append({"name": "quad", "primitives": [primitive]})
    g.doc["nodes"].append({"name": "quad", "mesh": 0})
    return g.text()


def tiles():
    return [QUADRANTS[y // 32][x // 32] for y in range(64) for x in range(64)]


def main():
    CASE.mkdir(parents=True, exist_ok=True)
    for name, text in (("box.gltf", box_model()), ("quad.gltf", quad_model())):
        (CASE / name).write_text(text)
        print(CASE / name)
    write_png(CASE / "grey.png", 8, 8, [(128, 128, 128, 255)] * 64)
    write_png(CASE / "tiles.png", 64, 64, tiles())
    print(CASE / "grey.png")
    print(CASE / "tiles.png")


if __name__ == "__main__":
    main()
