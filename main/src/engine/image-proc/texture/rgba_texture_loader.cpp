/*
 * Decodes image files into owned RGBA buffers and puts pixels into pooled textures. The decoded
 * pixels belong to a unique_ptr whose deleter hands them back to the image decoder.
 * upload_rgba_texture keeps the slot's texture when the size matches; otherwise it takes a new
 * texture from the context's pool.
 */
#include "engine/image-proc/texture/rgba_texture_loader.h"

#include "engine/context/context.h"
#include "engine/filter_framework/image_decoder.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"

namespace ae {

void DecodedRgbaImage::Free::operator()(uint8_t* pixels) const { free_image_pixels(pixels); }

DecodedRgbaImage decode_rgba_image(const std::string& path) {
    DecodedRgbaImage image;
    int channels = 0;
    // Asking for 4 channels gets RGBA whatever the file stores, so the channel count reported back
    // goes unused.
    image.pixels.reset(decode_image_file(path, &image.width, &image.height, &channels, 4));
    // The decoder never hands out pixels without an area; the check keeps that true for callers.
    if (image.width < 1 || image.height < 1) image.pixels.reset();
    return image;
}

bool upload_rgba_texture(const uint8_t* pixels, int width, int height, TextureObject*& slot) {
    if (!pixels || width <= 0 || height <= 0) return false;
    if (!slot || slot->_width != width || slot->_height != height) {
        Context* context = Context::get_instance();
        TexturePool* pool = context ? context->get_texture_pool() : nullptr;
        if (!pool) return false;
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        TextureObject* fresh = pool->fetch_object(width, height, &attributes);
        if (!fresh) return false;
        // The old texture is given back only once a new one has been fetched, so a failed fetch
        // leaves the slot as it was.
        if (slot) slot->release(true);
        slot = fresh;
    }
    // upload_pixels takes a non-const pointer, while the caller's buffer is only read here.
    slot->upload_pixels(const_cast<uint8_t*>(pixels));
    slot->get_texture();
    return true;
}

bool load_rgba_texture(const std::string& path, TextureObject*& slot) {
    const DecodedRgbaImage image = decode_rgba_image(path);
    if (!image.pixels) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cannot decode the image %s\n", path.c_str());
        return false;
    }
    // `image` still owns the pixels here, so the buffer lives until the upload returns and is
    // freed afterwards.
    return upload_rgba_texture(image.pixels.get(), image.width, image.height, slot);
}

}  // namespace ae
