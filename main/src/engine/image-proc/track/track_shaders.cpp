#include "engine/image-proc/track/track_shaders.h"

namespace ae {

const std::string& track_fragment_shader() {
    // Everything is measured in track texels, so the stroke stays round on a track that is not
    // square. The segment's body is the rectangle at the radius on both sides of it (none for a
    // segment of no length); the caps are the discs at its ends.
    static const std::string text = R"(
precision highp float;
varying highp vec2 v_tex_coord;
uniform sampler2D color_map;
uniform vec2 u_curr_position;
uniform vec2 u_last_position;
uniform int u_init;
uniform int u_touch_state;
uniform int u_width;
uniform int u_height;
uniform float u_track_width;
uniform float u_fade_speed;
void main() {
    if (u_init > 0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec4 previous = texture2D(color_map, v_tex_coord);
    if (u_touch_state == 0) {
        gl_FragColor = previous;
        return;
    }
    vec2 size = vec2(float(u_width), float(u_height));
    vec2 p = v_tex_coord * size;
    vec2 c = u_curr_position * size;
    vec2 l = u_last_position * size;
    float r = u_track_width * size.x;
    float coverage = distance(p, c) < r ? 1.0 : 0.0;
    vec2 d = c - l;
    float len = length(d);
    if (len > 0.0) {
        vec2 along = d / len;
        vec2 normal = vec2(-along.y, along.x);
        float t = dot(p - l, along);
        if (t >= 0.0 && t <= len && abs(dot(p - l, normal)) <= r) coverage = 1.0;
    }
    if (u_touch_state == 2 && distance(p, l) < r) coverage = 1.0;
    float kept = clamp(previous.a - 0.0022 * u_fade_speed, 0.0, 1.0);
    gl_FragColor = vec4(0.0, 0.0, 0.0, max(coverage, kept));
}
)";
    return text;
}

}  // namespace ae
