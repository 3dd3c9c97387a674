#!/usr/bin/env python3
"""Writes the images of the physics_drop example case (examples/cases/physics_drop/res/).

  * box.png: flat red, the falling box.
  * ground.png: flat grey, the slab it lands on.
  * flag.png: flat blue, the flag its first collision hides.

Flat colours keep the check exact: the case's materials are unlit, so every texel reaches the
frame as it is, and the three never pass for one another or for the empty background. Run it from
the repository root; the output is committed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_flat_pngs  # noqa: E402

OUT = Path("examples/cases/physics_drop/res")
LOOKS = {
    "box.png": (220, 40, 40, 255),
    "ground.png": (128, 128, 128, 255),
    "flag.png": (40, 70, 220, 255),
}
SIZE = 4


def main():
    write_flat_pngs(OUT, LOOKS, SIZE)


if __name__ == "__main__":
    main()
