// Textures the GL benchmarks feed their pipelines with.
#pragma once

#include <GLES2/gl2.h>

#include <vector>

#include "engine/context/context.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/source_texture.h"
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

// A fresh manager with a texture input source showing `input` (width x height) and a texture
// output writing into `output`.
inline FilterManager* fresh_texture_pipeline(TextureObject* input, TextureObject* output, int width, int height) {
    FilterManager::release_instance();
    FilterManager* manager = FilterManager::get_instance();
    manager->create_input_source(SOURCE_TYPE_TEXTURE, ROTATION_NONE, INTERNAL_TEX_TYPE_2D);
    auto* source = dynamic_cast<SourceTexture*>(manager->get_input_source());
    Context::get_instance()->run_sync(
        [&] { source->set_texture_id(input->get_texture(), width, height, GL_TEXTURE_2D); });
    manager->create_output_target(output, ROTATION_NONE, FILL_MODE_FIT);
    return manager;
}

}  // namespace ae::bench
