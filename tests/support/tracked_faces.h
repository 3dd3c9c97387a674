// Made-up tracker results live beside the synthetic face; the tests name them in their own namespace.
#pragma once

#include "synthetic_face/tracked_faces.h"

namespace ae::test {

using synthetic::TrackedFaces;

}  // namespace ae::test
