/*
 * Implements the filter test helpers: a fixture that keeps the GL driver loaded, textures made
 * from and read back to RGBA byte vectors, a camera-like external texture, and a target that
 * captures what reaches it. run_frame wires Source to filter to CaptureTarget, feeds one texture,
 * proceeds a single frame, unwires everything and returns the captured pixels. Reference counts
 * are handed over as they go: the caller's texture reference passes to the source, and the capture
 * target is released once its pixels are copied.
 */
#include "filter_fixture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/context/context.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/source.h"
#include "engine/gl_objects/texture_object.h"
#include "support/external_image.h"
#include "support/gl_test_support.h"

namespace ae::test {

namespace {

// Callback of dl_iterate_phdr, called once per loaded object. RTLD_NOLOAD only takes another
// handle to an object already loaded, and RTLD_NODELETE keeps it mapped after its last dlclose;
// returning 0 continues the walk.
int pin_driver(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

}  // namespace

void FilterGLTest::SetUp() {
    RenderContextTest::SetUp();
    // Runs on the render thread after the base SetUp, once the context exists and the driver is
    // loaded.
    on_gl([] { dl_iterate_phdr(pin_driver, nullptr); });
}

TextureObject* make_texture(int width, int height, const std::vector<uint8_t>& pixels) {
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    TextureObject* texture = Context::get_instance()->get_texture_pool()->fetch_object(width, height, &attributes);
    // upload_pixels takes a non-const pointer, so the const is cast away; pixels must hold width *
    // height * 4 bytes.
    texture->upload_pixels(const_cast<uint8_t*>(pixels.data()));
    texture->get_texture();
    return texture;
}

std::vector<uint8_t> read_texture(TextureObject* texture) {
    // Width and height come from the texture object itself.
    return read_texture(texture->get_texture(), texture->_width, texture->_height);
}

std::vector<uint8_t> position_image(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Channels wrap past 255: x * 3 fits for x up to 85 and y * 5 for y up to 51, so
            // larger images repeat colours.
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), 200, 255});
        }
    }
    return pixels;
}

std::vector<uint8_t> flipped(const std::vector<uint8_t>& rows, int width, int height) {
    std::vector<uint8_t> out(rows.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // Row y goes to row height - 1 - y; rows must hold width * height * 4 bytes.
        std::copy_n(rows.begin() + static_cast<long>(y * stride), stride,
                    out.begin() + static_cast<long>((height - 1 - y) * stride));
    }
    return out;
}

ExternalTexture::ExternalTexture(TextureObject* source) : _image(new ExternalImage(source->get_texture())) {
    // A zero image name leaves _texture null, which texture() reports as the missing-extension
    // case.
    if (!_image->name()) return;
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    // Made with zero size and then pointed at the image's texture with the source's size and the
    // external target.
    _texture = new TextureObject(0, 0, false, &attributes);
    _texture->set_texture(_image->name(), source->_width, source->_height, GL_TEXTURE_EXTERNAL_OES);
}

ExternalTexture::~ExternalTexture() {
    // The texture object is released in the body, before the member _image is destroyed.
    if (_texture) _texture->release();
}

void CaptureTarget::update(long long frame_pts) {
    ++updates;
    pts = frame_pts;
    // begin() of the input map is its lowest key, input 0 for this one-input target; the texture
    // is not retained.
    texture = _input_textures.begin()->second.texture;
    width = texture->_width;
    height = texture->_height;
    // Pixels are read before the base update, while the texture received is still the one in hand.
    if (_read_pixels) pixels = read_texture(texture);
    // The base update runs last, after the fields are recorded.
    Target::update(frame_pts);
}

std::vector<uint8_t> run_frame(Filter* filter, int width, int height, const std::vector<uint8_t>& pixels,
                               RotationMode rotation) {
    Source input;
    auto* capture = new CaptureTarget();
    filter->add_target(capture);
    input.add_target(filter);
    TextureObject* texture = make_texture(width, height, pixels);
    input.set_texture_object(texture, rotation);
    // Gives the caller's reference away; the source holds its own.
    texture->release(true);
    input.proceed(true, 1);
    input.release_texture_object(true);
    input.remove_all_targets();
    filter->remove_all_targets();
    // Copied out before release, since capture may be freed then; empty when update never ran.
    std::vector<uint8_t> out = capture->pixels;
    capture->release();
    return out;
}

}  // namespace ae::test
