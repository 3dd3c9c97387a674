/*
 * Reads a texture back into CPU memory once per update. Each update takes the next of three pooled
 * pixel buffers in turn, attaches the first input texture to a pooled framebuffer, and copies its
 * RGBA bytes into that buffer with glReadPixels. It then passes the buffer to the callback. With
 * pack buffers, each read goes into one of two of them while the other, filled by the previous
 * call, is mapped and copied out. The constructor retains the template PixelInfo and fetches the
 * buffers, and the destructor releases them all.
 */
#include "engine/filter_framework/pixel_read_target.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "engine/context/context.h"
#include "engine/filter_framework/pooled_framebuffer.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

PixelReadTarget::PixelReadTarget(PixelInfo* info, OnPixelReadFinishCallback* callback, bool use_pbo)
    : Target(1), _use_pbo(use_pbo), _pixel_info(info), _callback(callback) {
    // Retained until the destructor, because gen_pbo and read_pixel size the pack buffers from its
    // width and height.
    _pixel_info->retain();
    if (_use_pbo) gen_pbo();
    auto* pool = Context::get_instance()->get_pixel_pool();
    for (auto& buffer : _buffers) {
        buffer = pool->fetch_object(info->_width, info->_height,
                                    static_cast<PixelInfo::Attributes*>(info->get_attributes()));
        buffer->set_name(info->get_name());
        buffer->set_tag(info->get_tag());
    }
}

PixelReadTarget::~PixelReadTarget() {
    _pixel_info->release(true);
    for (auto& buffer : _buffers) {
        buffer->release(true);
        buffer = nullptr;
    }
    _callback = nullptr;
    destroy_pbo();
}

void PixelReadTarget::gen_pbo() {
    // RGBA bytes: 1280 by 720 gives 3,686,400 bytes per pack buffer.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(_pixel_info->_width) * _pixel_info->_height * 4;
    glGenBuffers(2, _pbos);
    for (unsigned pbo : _pbos) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo);
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    }
    // While a pack buffer is bound, glReadPixels treats its pointer as an offset into that buffer,
    // so the path without pack buffers relies on this unbinding.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void PixelReadTarget::destroy_pbo() {
    if (!_use_pbo) return;
    glDeleteBuffers(2, _pbos);
    _pbos[0] = _pbos[1] = 0;
}

PixelInfo* PixelReadTarget::get_buffer_from_cache() {
    // _buffer_index starts at -1, so the first call gives 0, then 1, 2, 0 and so on.
    _buffer_index = (_buffer_index + 1) % kBufferCount;
    return _buffers[_buffer_index];
}

void PixelReadTarget::read_pixel(int width, int height, unsigned char* dst, int size) {
    if (!dst || width <= 0 || height <= 0) return;
    const long long bytes = static_cast<long long>(width) * height * 4;
    // A destination smaller than the image ends the call silently, with nothing read.
    if (bytes > size) return;
    if (!_use_pbo) {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, dst);
        return;
    }
    // Toggles which pack buffer receives this read; dst is filled from the other one, which holds
    // what the previous call packed.
    _pbo_write_index = (_pbo_write_index + 1) % 2;
    _pbo_read_index = (_pbo_write_index + 1) % 2;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, _pbos[_pbo_write_index]);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, _pbos[_pbo_read_index]);
    // The pack buffers were sized for the template's RGBA bytes; never map beyond that.
    const GLsizeiptr capacity = static_cast<GLsizeiptr>(_pixel_info->_width) * _pixel_info->_height * 4;
    const GLsizeiptr mapped_bytes = std::min<GLsizeiptr>(size, capacity);
    if (void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, mapped_bytes, GL_MAP_READ_BIT)) {
        std::memcpy(dst, mapped, static_cast<size_t>(mapped_bytes));
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void PixelReadTarget::notify_pixel_read_finished(PixelInfo* pixels) {
    // Reset first so that a null buffer or a missing callback reports the frame as not consumed.
    _frame_consumed = false;
    if (pixels && _callback) _frame_consumed = _callback->on_pixel_read_finished(pixels);
}

void PixelReadTarget::update(long long pts) {
    if (_input_textures.empty()) return;
    TextureObject* texture = _input_textures.begin()->second.texture;
    if (!texture) return;

    PixelInfo* buffer = get_buffer_from_cache();
    buffer->set_frame_time_stamp(pts);
    FramebufferObject* framebuffer = fetch_pooled_framebuffer(texture);
    unsigned char* pixels = buffer->get_frame_pixel();
    if (pixels) {
        // RGBA rows are always a multiple of four bytes long, so this alignment adds no row
        // padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        read_pixel(texture->_width, texture->_height, pixels, buffer->get_frame_pixel_len());
    }
    // Handed back before the early return, so the pool gets the framebuffer back even when the
    // buffer has no pixel memory.
    return_pooled_framebuffer(framebuffer);
    if (!pixels) return;

    un_prepare();
    notify_updated();
    notify_pixel_read_finished(buffer);
}

}  // namespace ae
