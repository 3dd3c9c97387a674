/*
 * Packs three-byte pixels into RGBA texels so that a plain RGBA read yields a gapless byte stream.
 * The shader splits the output row into groups of three texels over four input pixels and samples
 * two neighbouring input pixels per texel. The scale override narrows the output to three quarters
 * of the input width, and draw passes the mode and width each frame.
 */
#include "engine/image-proc/filter_mgr/color_trans/three_channel_filter.h"

#include <string>

#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/color_trans/packing_shader.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Every group of three output texels carries four input pixels: texel 0 = p0, p1.r; texel 1 =
// p1.gb, p2.rg; texel 2 = p2.b, p3.
const char* kFragmentBody = R"(vec3 ordered(vec3 c) {
    return type == 0 ? c.bgr : c;
}
void main() {
    float x = tex_width * v_tex_coord.x;
    float s = floor(x * 0.333333) * 3.0;
    float o = x - s;
    vec3 c0 = ordered(texture2D(color_map, vec2((s + 0.75 * o) / tex_width, v_tex_coord.y)).rgb);
    vec3 c1 = ordered(texture2D(color_map, vec2((s + 0.75 * o + 0.75) / tex_width, v_tex_coord.y)).rgb);
    if (type != 0 && type != 1) {
        gl_FragColor = vec4(0.0);
    } else if (o <= 1.0) {
        gl_FragColor = vec4(c0.x, c0.y, c0.z, c1.x);
    } else if (o <= 2.0) {
        gl_FragColor = vec4(c0.y, c0.z, c1.x, c1.y);
    } else if (o <= 3.0) {
        gl_FragColor = vec4(c0.z, c1.x, c1.y, c1.z);
    } else {
        gl_FragColor = vec4(0.0);
    }
}
)";

}  // namespace

ThreeChannelFilter* ThreeChannelFilter::create(int mode) { return create_initialised_filter<ThreeChannelFilter>(mode); }

ThreeChannelFilter::ThreeChannelFilter(int mode) : _mode(mode) {
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "ThreeChannelFilter create, the type is : %d\n", mode);
    // This runs the class's own override, because virtual calls in a constructor use the class
    // being built, so the stored default scale is (0.75, 1).
    set_texture_scale(1.0f, 1.0f);
}

bool ThreeChannelFilter::init() {
    if (!init_with_fragment_shader_string(std::string(kPackingShaderHead) + kFragmentBody, 1)) return false;
    _type_location = _program->get_uniform_location("type");
    _tex_width_location = _program->get_uniform_location("tex_width");
    return true;
}

// A 1920-wide input gives 1440 texels, which is 5760 bytes, exactly 1920 × 3.
void ThreeChannelFilter::set_texture_scale(float x, float y) { Filter::set_texture_scale(0.75f * x, y); }

void ThreeChannelFilter::draw() {
    _program->set_uniform_value(_type_location, _mode);
    _program->set_uniform_value(_tex_width_location, static_cast<float>(_texture_object->_width));
    Filter::draw();
}

}  // namespace ae
