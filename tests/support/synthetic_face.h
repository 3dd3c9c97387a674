// The synthetic face lives beside the host layer, where the Java stand-in's natives link it too;
// the tests name it in their own namespace.
#pragma once

#include "support/tracked_faces.h"
#include "synthetic_face/synthetic_face.h"

namespace ae::test {

namespace synthetic_colours = synthetic::synthetic_colours;
using synthetic::feed_centred_face;
using synthetic::Rgba;
using synthetic::RgbaImage;
using synthetic::spread_faces;
using synthetic::SyntheticFaces;
using synthetic::SyntheticFaceSpec;
using synthetic::SyntheticImageStyle;

}  // namespace ae::test
