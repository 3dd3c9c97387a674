// The one road by which image files (case textures, look-up tables, masks: downloaded content)
// become pixels: JPEG through libjpeg-turbo, every other format through stb, which is built here
// without its JPEG reader so that no JPEG reaches it by any other road either.
#pragma once

#include <cstddef>
#include <string>

namespace ae {

// Size and stored channel count; false for bytes that are no image read here.
bool image_info(const unsigned char* data, size_t size, int* width, int* height, int* channels);

// Pixels of `channels_wanted` 8-bit channels (1 to 4; 0: as stored), rows top first, or null when
// the bytes do not decode. `channels` receives the stored count. Free with free_image_pixels.
unsigned char* decode_image(const unsigned char* data, size_t size, int* width, int* height, int* channels,
                            int channels_wanted);

// The same for the whole file at `path`; null when it cannot be read.
unsigned char* decode_image_file(const std::string& path, int* width, int* height, int* channels,
                                 int channels_wanted);

void free_image_pixels(void* pixels);

}  // namespace ae
