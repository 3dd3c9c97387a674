#!/usr/bin/env python3
"""Writes the resources of the scene_api example case (examples/cases/scene_api/res/).

  * model/box.gltf: a grey box of edge 1 centred on its origin, the template the case's script
    clones; its centre is where the node's position puts it, so a box resting on the ground has its
    position at y = 0.5.
  * model/ground.gltf: a green slab 10 x 10 wide and 0.2 thick whose top lies in the plane y = 0.
  * red.png: flat red, the texture the script gives one of the boxes.

The models are built and written as the cube case's are (tools/cube_case_models.py), lit by their
metallic-roughness values. Run it from the repository root; the output is committed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402
from cube_case_models import GREY, box_faces, write_model  # noqa: E402

OUT = Path("examples/cases/scene_api/res")
GREEN = {"name": "green", "pbrMetallicRoughness": {
    "baseColorFactor": [0.2, 0.7, 0.25, 1.0], "metallicFactor": 0.0, "roughnessFactor": 0.9}}
RED = (230, 30, 30, 255)
FLAT_SIZE = 16


def main():
    write_model("box", box_faces((0.0, 0.0, 0.0), (0.5, 0.5, 0.5)), OUT / "model", GREY)
    write_model("ground", box_faces((0.0, -0.1, 0.0), (5.0, 0.1, 5.0)), OUT / "model", GREEN)
    write_png(OUT / "red.png", FLAT_SIZE, FLAT_SIZE, [RED] * (FLAT_SIZE * FLAT_SIZE))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
