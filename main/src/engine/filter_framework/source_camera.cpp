/*
 * Implements the camera source, which keeps pooled textures that wrap the platform's camera
 * texture names. In YUV mode the luminance and half-size chroma textures go to the YUV cache
 * filter as inputs 0 and 1. Its first output texture is then fed to the other targets. In RGBA
 * mode the wrapped texture is fed directly. Plane textures are reused while their size stays the
 * same and are replaced from the context's pool when it changes.
 */
#include "engine/filter_framework/source_camera.h"

#include <GLES2/gl2.h>

#include <new>

#include "engine/context/context.h"
#include "engine/filter_framework/target.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

// nothrow new yields null instead of throwing when allocation fails.
SourceCamera* SourceCamera::create() { return new (std::nothrow) SourceCamera(); }

SourceCamera::SourceCamera() : _yuv_filter(YUVCacheFilter::create(1)) {}

SourceCamera::~SourceCamera() {
    if (_uv_texture) _uv_texture->release(true);
    _uv_texture = nullptr;
    if (_yuv_filter) _yuv_filter->release();
    _yuv_filter = nullptr;
}

bool SourceCamera::_ensure_plane(TextureObject*& slot, int width, int height, int format) {
    // Example: a 1280×720 slot asked for 1280×720 is kept and gives false; asked for 1920×1080 it
    // is released to the pool and replaced.
    if (slot && slot->_width == width && slot->_height == height) return false;
    if (slot) slot->release(true);
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    attributes.internal_format = format;
    attributes.format = format;
    slot = Context::get_instance()->get_texture_pool()->fetch_object(width, height, &attributes);
    return true;
}

void SourceCamera::set_yuv_texture(unsigned y_id, unsigned uv_id, int width, int height, RotationMode rotation) {
    _is_yuv = true;
    // Only a newly fetched luminance texture, which means a size change, tells the converter to
    // resize its output.
    if (_ensure_plane(_texture_object, width, height, GL_LUMINANCE) && _yuv_filter) {
        _yuv_filter->set_need_change_tex_size();
    }
    _texture_object->set_texture(y_id, width, height, GL_TEXTURE_2D);
    // The chroma plane is half size in each direction by integer division: 1280×720 gives 640×360,
    // and a width of 641 gives 320.
    _ensure_plane(_uv_texture, width / 2, height / 2, GL_LUMINANCE_ALPHA);
    _uv_texture->set_texture(uv_id, width / 2, height / 2, GL_TEXTURE_2D);
    _texture_rotation = rotation;
}

void SourceCamera::set_rgba_texture(unsigned id, int width, int height, RotationMode rotation) {
    _is_yuv = false;
    _ensure_plane(_texture_object, width, height, GL_RGBA);
    _texture_object->set_texture(id, width, height, GL_TEXTURE_2D);
    _texture_rotation = rotation;
}

void SourceCamera::set_frame_data(const void* y, const void* uv, int width, int height, RotationMode) {
    // The rotation argument is not read, and the YUV or RGBA path stays as it was.
    _ensure_plane(_texture_object, width, height, GL_LUMINANCE);
    _ensure_plane(_uv_texture, width / 2, height / 2, GL_LUMINANCE_ALPHA);
    _texture_object->upload_pixels(static_cast<unsigned char*>(const_cast<void*>(y)));
    _uv_texture->upload_pixels(static_cast<unsigned char*>(const_cast<void*>(uv)));
}

void SourceCamera::_feed(TextureObject* texture, long long pts) {
    for (auto& entry : _targets) {
        Target* target = entry.first;
        // When the converter is registered as a target it is skipped, because update_targets
        // drives it with the planes and feeding it here would hand it the frame it produced.
        if (_yuv_filter && target == static_cast<Target*>(_yuv_filter)) continue;
        target->set_input_texture_object(texture, _texture_rotation, entry.second);
        if (target->is_prepared()) target->update(pts);
    }
}

void SourceCamera::update_targets_with_texture(TextureObject* texture, long long pts) { _feed(texture, pts); }

void SourceCamera::update_targets(long long pts) {
    // The pending count includes the converter when it is a target, though `_feed` skips it.
    _pending_target_updates = static_cast<int>(_targets.size());
    if (_targets.empty()) return;
    TextureObject* frame = _texture_object;
    if (_is_yuv) {
        if (!_yuv_filter) return;
        _yuv_filter->set_input_texture_object(_texture_object, ROTATION_NONE, 0);
        _yuv_filter->set_input_texture_object(_uv_texture, ROTATION_NONE, 1);
        // The converter runs with pts 0; only the feed that follows carries the frame's pts.
        _yuv_filter->update(0);
        // The converter's first output texture becomes the frame for the other targets.
        frame = _yuv_filter->get_texture_at_index(0);
    }
    _feed(frame, pts);
}

}  // namespace ae
