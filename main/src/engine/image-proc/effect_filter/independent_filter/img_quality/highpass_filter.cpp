#include "engine/image-proc/effect_filter/independent_filter/img_quality/highpass_filter.h"

#include <new>

#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace {

// High precision: the difference of two close colours is what the map is made of.
const char* const kHighpassShader = R"(
precision highp float;
varying vec2 v_tex_coord;
varying vec2 v_tex_coord1;
uniform sampler2D color_map;
uniform sampler2D color_map1;

void main() {
    vec3 d = (texture2D(color_map, v_tex_coord).rgb - texture2D(color_map1, v_tex_coord1).rgb) * 7.07;
    gl_FragColor = vec4(min(d * d, vec3(1.0)), 1.0);
}
)";

}  // namespace

HighpassFilter* HighpassFilter::create() { return ae::create_initialised_filter<HighpassFilter>(); }

bool HighpassFilter::init() { return init_with_fragment_shader_string(kHighpassShader, 2); }
