#!/usr/bin/env python3
"""Writes the images of the drag example case (examples/cases/drag/res/).

  * cube.png: flat orange, the cube a finger drags.
  * ground.png: flat green, the ground it is dragged on.

Flat colours keep the check exact: the case's materials are unlit, so every texel reaches the
frame as it is, and the cube's silhouette is every pixel of its colour. Run it from the repository
root; the output is committed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402

OUT = Path("examples/cases/drag/res")
CUBE_COLOUR = (245, 140, 30, 255)
GROUND_COLOUR = (60, 160, 70, 255)
FLAT_SIZE = 16


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "cube.png", FLAT_SIZE, FLAT_SIZE, [CUBE_COLOUR] * (FLAT_SIZE * FLAT_SIZE))
    write_png(OUT / "ground.png", FLAT_SIZE, FLAT_SIZE, [GROUND_COLOUR] * (FLAT_SIZE * FLAT_SIZE))


if __name__ == "__main__":
    main()
