// The one way image-driven filters (face cover, face mask, makeup) turn pixels into a pooled RGBA
// texture. A slot that already holds a texture of the same size is refilled in place, so changing
// an image every frame makes no new GL texture; a slot of another size gives its texture back to
// the pool first. Render thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ae {

class TextureObject;

// An image file decoded as RGBA, row 0 first; no pixels when the file cannot be decoded.
struct DecodedRgbaImage {
    struct Free {
        void operator()(uint8_t* pixels) const;
    };
    std::unique_ptr<uint8_t, Free> pixels;
    int width = 0;
    int height = 0;
};

// Any thread: it touches no GL state.
DecodedRgbaImage decode_rgba_image(const std::string& path);

// Fills `slot` with width x height RGBA pixels (row 0 first). False, with the slot untouched, for a
// null pixel pointer, a size that is not positive, or no render pool to take a texture from.
bool upload_rgba_texture(const uint8_t* pixels, int width, int height, TextureObject*& slot);

// Decodes an image file as RGBA into `slot` the same way. False, logged, with the slot untouched,
// when the file cannot be decoded.
bool load_rgba_texture(const std::string& path, TextureObject*& slot);

}  // namespace ae
