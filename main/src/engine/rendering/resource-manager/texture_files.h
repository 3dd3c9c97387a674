// Image files as the renderer's textures read them, and the sampler flags of GL filter pairs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/gfx/image.h"

namespace ae {

// How callers name a texture file.
struct TextureSource {
    const char* path = nullptr;  // also the key's text when the key is unset
    bool absolute = false;       // used as it is; otherwise resolved against the case's folder
    bool reload = false;         // a texture already under the key is removed and loaded again
};

// The decoded file, or null: a file that cannot be opened or is empty logs one line, data the
// image reader refuses gives null quietly. A path containing ".hdr" (as written, anywhere) is
// converted to RGBA8; every other file keeps its own format.
gfx::ImageContainer* load_image_container(const char* path);

// Release callback for image data handed to the device by reference: frees the container given
// as `user` once the device is done with its bytes.
void release_image_container(void* data, void* user);
// The image's bytes handed to the device by reference; the container goes when the device is done.
const gfx::Memory* image_memory(gfx::ImageContainer* image);
// Decodes the file at `path` into a 2D (or cube) texture clamped in U and V; the invalid handle
// when the file does not decode. Writes the image's size.
gfx::TextureHandle load_texture_file(const std::string& path, uint32_t& width, uint32_t& height);

// The device's sampler flags for a GL minification and magnification filter.
uint32_t gl_filters_to_sampler_flags(uint32_t min_filter, uint32_t mag_filter);

}  // namespace ae
