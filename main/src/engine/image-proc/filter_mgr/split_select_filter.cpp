/*
 * Cuts the frame's region out at tile size for the cache ring and hands older ring frames to the
 * merge stage. init builds the region shader over the copy fragment shader and reads four uniform
 * locations. set_region stores values that draw uploads each frame before the base draw.
 * get_delayed_texture counts back from the current ring index in steps of five.
 */
#include "engine/image-proc/filter_mgr/split_select_filter.h"

#include <GLES2/gl2.h>

#include "engine/filter_framework/copy_shaders.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

namespace {

// A scale of 2 maps [0, 1] to [0, 0.5], and an offset of 4 then adds 0.25, giving [0.25, 0.75],
// the middle half. An offset at or below 0 adds nothing.
const char* const kRegionVertexShader =
    "attribute vec4 position;\n"
    "attribute vec4 tex_coord;\n"
    "uniform mat4 mvp_matrix;\n"
    "uniform highp float scale_x;\n"
    "uniform highp float scale_y;\n"
    "uniform highp float scale_x_offset;\n"
    "uniform highp float scale_y_offset;\n"
    "varying highp vec2 v_tex_coord;\n"
    "void main() {\n"
    "    gl_Position = mvp_matrix * position;\n"
    "    highp vec2 c = tex_coord.xy / vec2(scale_x, scale_y);\n"
    "    if (scale_x_offset > 0.0) c.x += 1.0 / scale_x_offset;\n"
    "    if (scale_y_offset > 0.0) c.y += 1.0 / scale_y_offset;\n"
    "    v_tex_coord = c;\n"
    "}\n";

const char* const kRegionNames[4] = {"scale_x", "scale_y", "scale_x_offset", "scale_y_offset"};

}  // namespace

SplitSelectFilter* SplitSelectFilter::create(int count) { return create_initialised_filter<SplitSelectFilter>(count); }

SplitSelectFilter::SplitSelectFilter(int count) : TexCacheFilter(count) {}

bool SplitSelectFilter::init() {
    if (!init_with_shader_string(kRegionVertexShader, copy_fragment_shader())) return false;
    for (int i = 0; i < 4; ++i) _region_locations[i] = _program->get_uniform_location(kRegionNames[i]);
    return true;
}

void SplitSelectFilter::set_region(float scale_x, float scale_y, float offset_x, float offset_y) {
    _region[0] = scale_x;
    _region[1] = scale_y;
    _region[2] = offset_x;
    _region[3] = offset_y;
}

void SplitSelectFilter::draw() {
    for (int i = 0; i < 4; ++i) glUniform1f(_region_locations[i], _region[i]);
    Filter::draw();
}

TextureObject* SplitSelectFilter::get_delayed_texture(int n) const {
    // An empty ring has no frame to give.
    if (_cache_count <= 0) return nullptr;
    // With a current index of 12, n = 2 asks for index 2, ten frames back.
    TextureObject* texture = get_texture_at_index(_cache_index - 5 * n);
    return texture ? texture : get_texture_at_index(0);
}

}  // namespace ae
