#include "synthetic_face/demo_face.h"

#include <algorithm>
#include <cmath>

namespace ae::synthetic {
namespace {

// A triangle wave `step` pixels a frame: out from the middle to `amplitude`, across to
// -`amplitude` and back, so that the face stays in view however long the demo runs.
float drift(int frame, float step, float amplitude) {
    if (!(amplitude > 0.0f)) return 0.0f;
    const float t = std::fmod(static_cast<float>(std::max(0, frame)) * step, 4.0f * amplitude);
    if (t < amplitude) return t;
    if (t < 3.0f * amplitude) return 2.0f * amplitude - t;
    return t - 4.0f * amplitude;
}

}  // namespace

SyntheticFaceSpec demo_face(int width, int height, int frame) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    SyntheticFaceSpec spec;
    // Two thirds of a portrait frame's width: the head and the background beside it both show.
    spec.size = 0.68f * std::min(w, h * 9.0f / 16.0f);
    spec.centre_x = 0.5f * w + drift(frame, 3.0f, w / 24.0f);
    spec.centre_y = 0.48f * h + drift(frame, 2.0f, h / 48.0f);
    spec.id = 1;
    spec.up = FaceUp::kRowsDown;
    return spec;
}

SyntheticImageStyle demo_style() {
    SyntheticImageStyle style;
    style.background = {46, 92, 150, 255};
    style.background_end = Rgba{150, 196, 214, 255};
    style.skin_noise = 12;
    return style;
}

}  // namespace ae::synthetic
