#!/usr/bin/env python3
"""Writes the showcase example case's own resources (examples/cases/showcase/res/); its beauty
images come from beauty_case_res.py.

  * texture/sparkle.png: the sparkles' sprite, a round dot of one flat cyan no frame of the
    synthetic face holds, opaque inside and clear outside, so that a check can count sparkle pixels
    exactly (the particles blend by alpha and start at full colour).
  * particles/sparkle.json: the particle system above the hat: a few dozen sparkles rising from a
    flat box, each living about a second.
  * texture/ground.png, texture/box.png: flat colours of the ground slab and the falling box.

Run it from the repository root; the output is committed.
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from beauty_case_res import write_png  # noqa: E402

OUT = Path("examples/cases/showcase/res")
SPARKLE = (40, 235, 255, 255)
CLEAR = (0, 0, 0, 0)
SPRITE = 16
GROUND = (70, 60, 200, 255)
BOX = (250, 120, 20, 255)
FLAT = 4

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


def main():
    (OUT / "texture").mkdir(parents=True, exist_ok=True)
    (OUT / "particles").mkdir(parents=True, exist_ok=True)
    write_png(OUT / "texture" / "sparkle.png", SPRITE, SPRITE, sprite())
    write_png(OUT / "texture" / "ground.png", FLAT, FLAT, [GROUND] * (FLAT * FLAT))
    write_png(OUT / "texture" / "box.png", FLAT, FLAT, [BOX] * (FLAT * FLAT))
    (OUT / "particles" / "sparkle.json").write_text(json.dumps(SETTINGS, indent=2) + "\n")


if __name__ == "__main__":
    main()
