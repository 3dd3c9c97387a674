/*
 * Holds the CPU buffer for a read-back frame; its byte count follows from the size and a format
 * code. The buffer is allocated lazily, zero-filled, and freed with the object. The pool key
 * leaves out rotation, and release with to_pool files the object in the context's pixel pool
 * instead of deleting it.
 */
#include "engine/gl_objects/pixel_info.h"

#include <cstdlib>

#include "engine/gl_objects/render_pool.h"

namespace ae {

const PixelInfo::Attributes PixelInfo::_s_default_pixel_attributes;

// The rotation is left out: readers of one format share buffers whatever their rotation.
PoolKey::Values PixelInfo::Attributes::_get_hash() const { return {pixel_format, texture_type}; }

PixelInfo::PixelInfo(int width, int height, Attributes* attributes)
    : _attributes(new Attributes(attributes ? *attributes : _s_default_pixel_attributes)) {
    _width = width;
    _height = height;
}

// _frame_pixel and _frame_pixel_len take their defaults, so the copy allocates its own buffer on
// first use.
PixelInfo::PixelInfo(const PixelInfo& other)
    : Ref(),
      Cacheable(),
      _frame_time_stamp(other._frame_time_stamp),
      _attributes(new Attributes(*other._attributes)),
      _name(other._name),
      _tag(other._tag) {
    _width = other._width;
    _height = other._height;
}

PixelInfo::~PixelInfo() {
    delete _attributes;
    std::free(_frame_pixel);
}

PixelInfo* PixelInfo::create(int width, int height, Cacheable::Attributes* attributes) {
    return new PixelInfo(width, height, static_cast<Attributes*>(attributes));
}

int PixelInfo::frame_length(int width, int height, int pixel_format) {
    switch (pixel_format) {
        case 0:
        case 1:
            // For example, 640x480 gives 1,228,800 bytes for codes 0 and 1.
            return width * height * 4;
        case 2:
        case 8:
            return width * height * 3;
        case 3:
        case 4:
        case 5:
        case 6:
            // YUV 4:2:0 layouts: a full luma plane and two quarter chroma planes.
            return width * height / 2 * 3;
        default:
            return width * height;
    }
}

void PixelInfo::release(bool to_pool) {
    if (!to_pool) return Ref::release();
    if (--_reference_count == 0) return_to_render_pool(this, &RenderPools::pixels);
}

void PixelInfo::alloc_pixel_buffer() {
    if (_frame_pixel) return;
    const int length = frame_length(_width, _height, _attributes->pixel_format);
    // A size of zero or less allocates nothing, and get_frame_pixel then returns null.
    if (length <= 0) return;
    _frame_pixel = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(length), 1));
    // If allocation fails, the length stays 0 and the next call tries again.
    if (_frame_pixel) _frame_pixel_len = length;
}

unsigned char* PixelInfo::get_frame_pixel() {
    alloc_pixel_buffer();
    return _frame_pixel;
}

}  // namespace ae
