#include "filter_fixture.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"
#include "support/gl_test_support.h"

namespace ae::test {

namespace {

int pin_driver(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

}  // namespace

void FilterGLTest::SetUp() {
    RenderContextTest::SetUp();
    on_gl([] { dl_iterate_phdr(pin_driver, nullptr); });
}

TextureObject* make_texture(int width, int height, const std::vector<uint8_t>& pixels) {
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    TextureObject* texture = Context::get_instance()->get_texture_pool()->fetch_object(width, height, &attributes);
    texture->upload_pixels(const_cast<uint8_t*>(pixels.data()));
    texture->get_texture();
    return texture;
}

std::vector<uint8_t> read_texture(TextureObject* texture) {
    return read_texture(texture->get_texture(), texture->_width, texture->_height);
}

std::vector<uint8_t> position_image(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), 200, 255});
        }
    }
    return pixels;
}

void CaptureTarget::update(long long frame_pts) {
    ++updates;
    pts = frame_pts;
    texture = _input_textures.begin()->second.texture;
    width = texture->_width;
    height = texture->_height;
    if (_read_pixels) pixels = read_texture(texture);
    Target::update(frame_pts);
}

}  // namespace ae::test
