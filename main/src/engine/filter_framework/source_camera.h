// Input source over raw camera planes: a luminance plane plus a half-size chroma plane converted
// to RGB by a YUV filter, or one RGBA texture handed on as it is.
#pragma once

#include "engine/filter_framework/source.h"
#include "engine/filter_framework/yuv_cache_filter.h"

namespace ae {

class SourceCamera : public Source {
public:
    static SourceCamera* create();
    SourceCamera();
    ~SourceCamera() override;

    void set_yuv_texture(unsigned y_id, unsigned uv_id, int width, int height, RotationMode rotation);
    void set_rgba_texture(unsigned id, int width, int height, RotationMode rotation);
    // Uploads plane data into the plane textures; keeps the current path and rotation.
    void set_frame_data(const void* y, const void* uv, int width, int height, RotationMode rotation);
    void update_targets(long long pts) override;
    // Feeds `texture` to every target but the converter and updates the prepared ones.
    void update_targets_with_texture(TextureObject* texture, long long pts);

    bool is_yuv() const { return _is_yuv; }
    TextureObject* get_uv_texture() const { return _uv_texture; }
    YUVCacheFilter* get_yuv_filter() const { return _yuv_filter; }

private:
    // Makes `slot` a pooled texture of the size and format unless it already is one; true when a
    // new texture was fetched.
    static bool _ensure_plane(TextureObject*& slot, int width, int height, int format);
    void _feed(TextureObject* texture, long long pts);

    TextureObject* _uv_texture = nullptr;
    YUVCacheFilter* _yuv_filter = nullptr;
    bool _is_yuv = false;
};

}  // namespace ae
