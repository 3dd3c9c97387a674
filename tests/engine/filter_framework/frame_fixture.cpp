/*
 * Builds a pooled texture of one GL format filled with caller bytes, for tests that feed raw
 * planes such as camera Y and UV images.
 */
#include "frame_fixture.h"

#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"

namespace ae::test {

TextureObject* make_plane(int width, int height, int format, const std::vector<uint8_t>& bytes) {
    // Starts from the default attributes and overrides only the two formats.
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    attributes.internal_format = format;
    attributes.format = format;
    TextureObject* texture = Context::get_instance()->get_texture_pool()->fetch_object(width, height, &attributes);
    texture->upload_pixels(const_cast<uint8_t*>(bytes.data()));
    texture->get_texture();
    return texture;
}

}  // namespace ae::test
