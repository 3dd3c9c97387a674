#include "engine/image-proc/texture/rgba_texture_loader.h"

#include <stb_image.h>

#include <memory>

#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"

namespace ae {

bool upload_rgba_texture(const uint8_t* pixels, int width, int height, TextureObject*& slot) {
    if (!pixels || width <= 0 || height <= 0) return false;
    if (!slot || slot->_width != width || slot->_height != height) {
        Context* context = Context::get_instance();
        TexturePool* pool = context ? context->get_texture_pool() : nullptr;
        if (!pool) return false;
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        TextureObject* fresh = pool->fetch_object(width, height, &attributes);
        if (!fresh) return false;
        if (slot) slot->release(true);
        slot = fresh;
    }
    slot->upload_pixels(const_cast<uint8_t*>(pixels));
    slot->get_texture();
    return true;
}

bool load_rgba_texture(const std::string& path, TextureObject*& slot) {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(path.c_str(), &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cannot decode the image %s\n", path.c_str());
        return false;
    }
    return upload_rgba_texture(pixels.get(), width, height, slot);
}

}  // namespace ae
