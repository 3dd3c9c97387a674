#!/usr/bin/env python3
"""Writes the images of the buttons example case (examples/cases/buttons/res/).

  * button_normal.png, button_active.png, button_hover.png: 4 x 4 flat grey, green and blue, the
    button's three looks.
  * stick_base.png and stick_knob.png: flat dark red and flat yellow, the joystick's base and knob.

Flat colours keep the check exact: the case's materials are unlit, so every texel reaches the
frame as it is. Run it from the repository root; the output is committed.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_flat_pngs  # noqa: E402

OUT = Path("examples/cases/buttons/res")
LOOKS = {
    "button_normal.png": (128, 128, 128, 255),
    "button_active.png": (40, 200, 60, 255),
    "button_hover.png": (40, 80, 220, 255),
    "stick_base.png": (150, 30, 40, 255),
    "stick_knob.png": (250, 220, 40, 255),
}
SIZE = 4


def main():
    write_flat_pngs(OUT, LOOKS, SIZE)


if __name__ == "__main__":
    main()
