#!/usr/bin/env python3
"""Writes the images of the tap_to_move example case (examples/cases/tap_to_move/res/).

  * box.png: flat blue, the box a tap moves.
  * backdrop.png: flat grey, the wall behind it, which takes no touches.
  * red.png: flat red, the texture the case script puts on the box once it was tapped.

Flat colours keep the check exact: the case's materials are unlit, so every texel reaches the
frame as it is, and the box's silhouette is every pixel of its colour. Run it from the repository
root; the output is committed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402

OUT = Path("examples/cases/tap_to_move/res")
COLOURS = {
    "box.png": (40, 90, 220, 255),
    "backdrop.png": (128, 128, 128, 255),
    "red.png": (220, 20, 20, 255),
}
SIZE = 4


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, colour in COLOURS.items():
        write_png(OUT / name, SIZE, SIZE, [colour] * (SIZE * SIZE))


if __name__ == "__main__":
    main()
