// The face swap's mask, drawn over the standard face the filter's mask coordinates come from: red
// 1 well inside the face, falling linearly to 0 at the face's outline (the outer edges of the
// standard triangles), 0 outside. Rows run from the top of the face down, as the mask file does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ae::test {

constexpr int kMaskSize = 256;
// The width of the fade, in the standard face's units.
constexpr float kMaskFade = 0.1f;

// kMaskSize x kMaskSize RGBA pixels.
std::vector<uint8_t> draw_face_swap_mask();
// Writes the mask as `folder`/res/texture/faceswap_mask.png, making the folders.
void write_face_swap_mask(const std::string& folder);

}  // namespace ae::test
