/*
 * Packs an RGB frame into one RGBA texture laid out as a YUV 4:2:0 buffer. The top two thirds of
 * the output rows carry luma at four pixels per texel, and the bottom third carries chroma in the
 * layout the mode selects. The scale override gives the output a quarter of the input's width and
 * 1.5 times its height. draw passes the mode and the texture object's size to the shader each
 * frame, before the base draw.
 */
#include "engine/image-proc/filter_mgr/color_trans/rgb2yuv_filter.h"

#include <string>

#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/color_trans/packing_shader.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

namespace {

// W x H is the output size; one output texel spans four input pixels, so d is half an input
// pixel. Chroma samples sit where four input pixels meet, so bilinear filtering averages each
// 2 x 2 block. In the planar modes an output row holds two chroma rows, left half then right.
const char* kFragmentBody = R"(uniform float tex_height;
const vec3 to_y = vec3(0.2568, 0.5041, 0.0980);
const vec3 to_u = vec3(-0.1482, -0.2910, 0.4392);
const vec3 to_v = vec3(0.4392, -0.3678, -0.0714);
vec3 at(vec2 p) {
    return texture2D(color_map, p).rgb;
}
float chroma(vec3 c, bool u_plane) {
    return dot(c, u_plane ? to_u : to_v) + 0.5;
}
void main() {
    float d = 0.125 / tex_width;
    vec2 p = v_tex_coord;
    if (type < 0 || type > 3) {
        gl_FragColor = vec4(0.0);
    } else if (p.y <= 2.0 / 3.0) {
        vec2 q = vec2(p.x, p.y * 1.5);
        gl_FragColor = vec4(dot(at(q + vec2(-3.0 * d, 0.0)), to_y), dot(at(q + vec2(-d, 0.0)), to_y),
                            dot(at(q + vec2(d, 0.0)), to_y), dot(at(q + vec2(3.0 * d, 0.0)), to_y)) + 0.0625;
    } else if (type < 2) {
        vec2 t = vec2(p.x, (p.y - 2.0 / 3.0) * 3.0);
        vec3 c0 = at(t + vec2(-0.25 / tex_width, 0.0));
        vec3 c1 = at(t + vec2(0.25 / tex_width, 0.0));
        bool u_first = type == 0;
        gl_FragColor = vec4(chroma(c0, u_first), chroma(c0, !u_first), chroma(c1, u_first), chroma(c1, !u_first));
    } else {
        float r = p.x >= 0.5 ? 1.0 : 0.0;
        bool lower = p.y >= 5.0 / 6.0;
        float f = lower ? 5.0 / 6.0 : 2.0 / 3.0;
        float e = 1.0 / tex_height;
        // One input row is 1.5 output rows; stepping back by it puts the samples on the line
        // between the two input rows of a chroma row.
        vec2 t = vec2(p.x - 0.5 * r, (p.y - f + 0.5 * e * r) * 6.0 - 1.5 * e);
        bool u_plane = (type == 2) != lower;
        gl_FragColor = vec4(chroma(at((t + vec2(-3.0 * d, 0.0)) * vec2(2.0, 1.0)), u_plane),
                            chroma(at((t + vec2(-d, 0.0)) * vec2(2.0, 1.0)), u_plane),
                            chroma(at((t + vec2(d, 0.0)) * vec2(2.0, 1.0)), u_plane),
                            chroma(at((t + vec2(3.0 * d, 0.0)) * vec2(2.0, 1.0)), u_plane));
    }
}
)";

}  // namespace

Rgb2YuvFilter* Rgb2YuvFilter::create(int mode) { return create_initialised_filter<Rgb2YuvFilter>(mode); }

bool Rgb2YuvFilter::init() {
    // The shared packing head declares color_map, type and tex_width; this body adds tex_height
    // and the conversion.
    if (!init_with_fragment_shader_string(std::string(kPackingShaderHead) + kFragmentBody, 1)) return false;
    _type_location = _program->get_uniform_location("type");
    _tex_width_location = _program->get_uniform_location("tex_width");
    _tex_height_location = _program->get_uniform_location("tex_height");
    return true;
}

// The constructor's call with (1, 1) runs this override, because virtual calls in a constructor
// use the class being built, so the default scale is (0.25, 1.5). A 1280 × 720 input gives a 320 ×
// 1080 output.
void Rgb2YuvFilter::set_texture_scale(float x, float y) { Filter::set_texture_scale(0.25f * x, 1.5f * y); }

void Rgb2YuvFilter::draw() {
    _program->set_uniform_value(_type_location, _mode);
    // The shader derives its sample offsets from these sizes, so they are sent again on every
    // draw.
    _program->set_uniform_value(_tex_width_location, static_cast<float>(_texture_object->_width));
    _program->set_uniform_value(_tex_height_location, static_cast<float>(_texture_object->_height));
    Filter::draw();
}

}  // namespace ae
