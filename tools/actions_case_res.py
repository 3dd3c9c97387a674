#!/usr/bin/env python3
"""Writes the model of the actions example case (examples/cases/actions/res/box.gltf): a red box of
edge 80, drawn unlit, whose node the case's script carries along a Bezier path.

It is built by the glTF writer of tools/gltf_animation_case_res.py. The buffer is embedded as a
base64 data URI, so the file stands alone. Run it from the repository root; the output is committed.
"""
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from gltf_animation_case_res import Gltf  # noqa: E402

CASE = Path("examples/cases/actions/res")


def box_model():
    g = Gltf()
    g.mesh("box", 40.0, [1.0, 0.0, 0.0, 1.0])
    del g.doc["animations"]
    return g.text()


def main():
    path = CASE / "box.gltf"
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(box_model())
    print(path)


if __name__ == "__main__":
    main()
