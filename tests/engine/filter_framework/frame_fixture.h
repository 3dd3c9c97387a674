// Helpers of the frame tests beside the render context fixture.
#pragma once

#include <cstdint>
#include <vector>

namespace ae {
class TextureObject;
}

namespace ae::test {

// A pooled texture of the given GL format (GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGBA) holding
// `bytes`, row 0 first; render thread only.
TextureObject* make_plane(int width, int height, int format, const std::vector<uint8_t>& bytes);

}  // namespace ae::test
