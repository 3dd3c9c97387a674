/*
 * Builds the camera-frame converter as a TexCacheFilter whose shader reads two textures; create
 * pairs allocation with init, so a caller gets either a ready filter or null.
 */
#include "engine/filter_framework/yuv_cache_filter.h"

#include <new>

namespace ae {

namespace {

// Luma is the red channel of input 0, and chroma is the red and alpha of input 1, centred by
// subtracting 0.5 before the fixed matrix.
const char* const kYuvFragmentShader =
    "varying highp vec2 v_tex_coord; varying highp vec2 v_tex_coord1; uniform sampler2D color_map; uniform sampler2D "
    "color_map1; void main() { mediump vec3 yuv; lowp vec3 rgb; yuv.x = texture2D(color_map, v_tex_coord).r; yuv.yz = "
    "texture2D(color_map1, v_tex_coord1).ra - vec2(0.5, 0.5); rgb = mat3(1.0, 1.0, 1.0, 0.0, -0.343, 1.765, 1.4, "
    "-0.711, 0.0) * yuv; gl_FragColor = vec4(rgb, 1.0); }";

}  // namespace

YUVCacheFilter::YUVCacheFilter(int count) : TexCacheFilter(count) {}

YUVCacheFilter* YUVCacheFilter::create(int count) {
    auto* filter = new (std::nothrow) YUVCacheFilter(count);
    // A filter whose shader fails to build is deleted here, so a non-null result has always passed
    // init.
    if (filter && !filter->init()) {
        delete filter;
        return nullptr;
    }
    return filter;
}

bool YUVCacheFilter::init() { return init_with_fragment_shader_string(kYuvFragmentShader, 2); }

}  // namespace ae
