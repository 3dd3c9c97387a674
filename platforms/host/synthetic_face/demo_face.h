// The face the demo plays on, frame by frame: one face upright in the image rows (as a camera image
// and its tracker give it), with fine skin grain on a smooth gradient, drifting a few pixels each
// frame so that the face stages are seen to follow it. The benchmark of the demo's chain uses it too.
#pragma once

#include "synthetic_face/synthetic_face.h"

namespace ae::synthetic {

// The face of frame `frame` (0 and up; a negative frame is frame 0) of a width x height demo.
SyntheticFaceSpec demo_face(int width, int height, int frame);

SyntheticImageStyle demo_style();

}  // namespace ae::synthetic
