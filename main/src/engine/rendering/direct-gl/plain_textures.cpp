/*
 * Creates the textures that start with no image: a plain 2D name, an external-OES name for video
 * frames, and a depth texture for shadow maps. Each constructor and reload puts a freshly
 * generated TextureData, built with the current sampling fields, into `_data` and marks the
 * texture available. The shadow texture also allocates depth storage of a checked size.
 */
#include "engine/rendering/direct-gl/plain_textures.h"

#include <GLES2/gl2ext.h>

#include "engine/log/log.h"

namespace ae {

namespace {

// Upper limit for each side of a shadow map; any side above it or below 1 makes both sides fall
// back to k_default_size.
constexpr int k_max_shadow_size = 8192;

}  // namespace

EmptyTexture::EmptyTexture() {
    _data = std::make_unique<TextureData>(GL_TEXTURE_2D, _sampling());
    _available = true;
    print_log(LEVEL_INFO, MODULE_DEFAULT, "EmptyTexture construct");
}

void EmptyTexture::reload() {
    _data = std::make_unique<TextureData>(GL_TEXTURE_2D, _sampling());
    _available = true;
    print_log(LEVEL_INFO, MODULE_DEFAULT, "EmptyTexture refresh");
}

VideoTexture::VideoTexture() {
    _data = std::make_unique<TextureData>(GL_TEXTURE_EXTERNAL_OES, _sampling());
    _available = true;
    print_log(LEVEL_INFO, MODULE_DEFAULT, "videotest video texture construct");
}

void VideoTexture::reload() {
    _data = std::make_unique<TextureData>(GL_TEXTURE_EXTERNAL_OES, _sampling());
    _available = true;
    print_log(LEVEL_INFO, MODULE_DEFAULT, "videotexture refresh");
}

ShadowTexture::ShadowTexture(int width, int height) {
    // Set before _make_storage because _sampling() reads these fields; depth values are sampled
    // without filtering.
    _min_filter = _mag_filter = GL_NEAREST;
    // E.g. 4096x0 fails `height < 1`, so the map becomes 1024x1024 and not 4096x1024.
    if (width < 1 || height < 1 || width > k_max_shadow_size || height > k_max_shadow_size) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "shadow map size %dx%d outside 1..%d, using %d\n", width, height,
               k_max_shadow_size, k_default_size);
        width = height = k_default_size;
    }
    _make_storage(width, height);
}

void ShadowTexture::reload() { _make_storage(k_default_size, k_default_size); }

void ShadowTexture::_make_storage(int width, int height) {
    // Releasing the old record first deletes its GL name before a new one is generated.
    _data.reset();
    _data = std::make_unique<TextureData>(GL_TEXTURE_2D, _sampling());
    // glTexImage2D acts on the bound texture, so the fresh name is bound first; null data leaves
    // the depth storage uninitialised for rendering to fill.
    glBindTexture(GL_TEXTURE_2D, _data->get_name());
    // ES 3 takes an unsized depth format only with a sized internal one.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    _width = width;
    _height = height;
    _available = true;
}

}  // namespace ae
