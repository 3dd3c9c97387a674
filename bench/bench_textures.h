// Textures the GL benchmarks feed their pipelines with.
#pragma once

#include <vector>

#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"

namespace ae::bench {

// A mid-grey RGBA texture of the render context's pool, uploaded; render thread only.
inline TextureObject* make_grey_texture(int width, int height) {
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    TextureObject* texture = Context::get_instance()->get_texture_pool()->fetch_object(width, height, &attributes);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 128);
    texture->upload_pixels(pixels.data());
    texture->get_texture();
    return texture;
}

}  // namespace ae::bench
