/*
 * Builds a one-input filter that scales each colour channel by its own gain and writes the result
 * either in input order or with red and blue exchanged, keeping the input alpha. init compiles the
 * shader, finds the mode location and registers the three gains as properties whose setters clamp
 * at 0. draw pushes the stored gains and the mode before handing over to the base draw.
 */
#include "engine/image-proc/filter_mgr/color_trans/four_channel_filter.h"

#include <algorithm>

#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

namespace {

// type 0 keeps the order, type 1 swaps red and blue, and any other value gives transparent black.
// With gains (2, 1, 1) and pixel (0.3, 0.2, 0.1), mode 1 scales to (0.6, 0.2, 0.1) and writes
// (0.1, 0.2, 0.6).
const char* kFragmentShader = R"(precision lowp float;
varying highp vec2 v_tex_coord;
uniform sampler2D color_map;
uniform int type;
uniform float red_adjustment;
uniform float green_adjustment;
uniform float blue_adjustment;
void main() {
    vec4 c = texture2D(color_map, v_tex_coord);
    vec3 scaled = c.rgb * vec3(red_adjustment, green_adjustment, blue_adjustment);
    if (type == 0) {
        gl_FragColor = vec4(scaled, c.a);
    } else if (type == 1) {
        gl_FragColor = vec4(scaled.bgr, c.a);
    } else {
        gl_FragColor = vec4(0.0);
    }
}
)";

}  // namespace

FourChannelFilter* FourChannelFilter::create(int mode) { return create_initialised_filter<FourChannelFilter>(mode); }

bool FourChannelFilter::init() {
    if (!init_with_fragment_shader_string(kFragmentShader, 1)) return false;
    _type_location = _program->get_uniform_location("type");
    // The stored gains are reset to 1.0 so they match the defaults registered below.
    _red_adjustment = _green_adjustment = _blue_adjustment = 1.0f;
    // Each property callback goes through its setter, so a property value of -0.5 is stored as 0.
    register_property("red_adjustment", 1.0f,
                      "The red adjustment of the image.The range is from 0.0 up, with 1.0 as the default.",
                      [this](float& value) { set_red_adjustment(value); });
    register_property("green_adjustment", 1.0f,
                      "The green adjustment of the image.The range is from 0.0 up, with 1.0 as the default.",
                      [this](float& value) { set_green_adjustment(value); });
    register_property("blue_adjustment", 1.0f,
                      "The blue adjustment of the image.The range is from 0.0 up, with 1.0 as the default.",
                      [this](float& value) { set_blue_adjustment(value); });
    return true;
}

// Only the lower bound is kept: a gain of 3.0 is stored as is.
void FourChannelFilter::set_red_adjustment(float value) { _red_adjustment = std::max(value, 0.0f); }
void FourChannelFilter::set_green_adjustment(float value) { _green_adjustment = std::max(value, 0.0f); }
void FourChannelFilter::set_blue_adjustment(float value) { _blue_adjustment = std::max(value, 0.0f); }

void FourChannelFilter::draw() {
    // After the property helper: the stored gains are the clamped ones.
    _program->set_uniform_value("red_adjustment", _red_adjustment);
    _program->set_uniform_value("green_adjustment", _green_adjustment);
    _program->set_uniform_value("blue_adjustment", _blue_adjustment);
    // The mode is passed unchecked; values other than 0 and 1 reach the shader's transparent
    // branch.
    _program->set_uniform_value(_type_location, _mode);
    Filter::draw();
}

}  // namespace ae
