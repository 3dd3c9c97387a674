#!/usr/bin/env python3
"""Writes the images of the scene example case (examples/cases/scene/res/).

  * poster.png: four flat quarters, red, green, blue and yellow, so that a check can tell the
    poster's corners apart in a frame whichever way the texture ends up turned.
  * cube.png: flat orange.
  * badge.png: flat magenta.

Flat colours keep the check exact: the case's materials are unlit, so every texel reaches the
frame as it is. Run it from the repository root; the output is committed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402

OUT = Path("examples/cases/scene/res")
POSTER_SIZE = 64
QUARTERS = [(220, 40, 40, 255), (40, 200, 60, 255), (40, 70, 220, 255), (235, 215, 40, 255)]
CUBE_COLOUR = (245, 140, 30, 255)
BADGE_COLOUR = (230, 40, 220, 255)
FLAT_SIZE = 16


def poster():
    half = POSTER_SIZE // 2
    return [QUARTERS[(y >= half) * 2 + (x >= half)] for y in range(POSTER_SIZE) for x in range(POSTER_SIZE)]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "poster.png", POSTER_SIZE, POSTER_SIZE, poster())
    write_png(OUT / "cube.png", FLAT_SIZE, FLAT_SIZE, [CUBE_COLOUR] * (FLAT_SIZE * FLAT_SIZE))
    write_png(OUT / "badge.png", FLAT_SIZE, FLAT_SIZE, [BADGE_COLOUR] * (FLAT_SIZE * FLAT_SIZE))


if __name__ == "__main__":
    main()
