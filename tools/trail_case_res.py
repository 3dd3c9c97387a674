#!/usr/bin/env python3
"""Writes the images of the trail example case (examples/cases/trail/res/).

  * ground.png: flat green, the ground the road lies on.
  * road.png: flat slate grey, the ribbon the case script lays along its five points.
  * box.png: flat orange, the box the script carries out of view and back.

Flat colours keep the check exact: the case's materials are unlit, so every texel reaches the
frame as it is. The guidance marker is the engine's own white wedge and needs no picture. Run it
from the repository root; the output is committed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402

OUT = Path("examples/cases/trail/res")
GROUND_COLOUR = (60, 160, 70, 255)
ROAD_COLOUR = (90, 90, 110, 255)
BOX_COLOUR = (245, 140, 30, 255)
FLAT_SIZE = 16


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, colour in (("ground", GROUND_COLOUR), ("road", ROAD_COLOUR), ("box", BOX_COLOUR)):
        write_png(OUT / f"{name}.png", FLAT_SIZE, FLAT_SIZE, [colour] * (FLAT_SIZE * FLAT_SIZE))


if __name__ == "__main__":
    main()
