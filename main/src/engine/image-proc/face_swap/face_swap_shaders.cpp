/*
 * Holds the face swap's GLSL ES sources as function-local statics, built on the first call and
 * returned by reference after that. The uniform is_face picks between the copy pass and the face
 * pass in both shaders, so the two must agree on that test.
 */
#include "engine/image-proc/face_swap/face_swap_shaders.h"

namespace ae {

const std::string& face_swap_vertex_shader() {
    // Points in 0..1 map to clip space, so 0 becomes -1 and 0.5 becomes 0. In the face pass the
    // mask y is flipped; in the copy pass every coordinate is the position itself.
    static const std::string text = R"(
attribute vec2 position;
attribute vec2 texcoord;
attribute vec2 texcoord_mask;
uniform float is_face;
varying vec2 uv_base;
varying vec2 uv_dest;
varying vec2 uv_mask;
void main() {
    gl_Position = vec4(2.0 * position - 1.0, 1.0, 1.0);
    uv_base = position;
    if (is_face > 0.5) {
        uv_dest = texcoord;
        uv_mask = vec2(texcoord_mask.x, 1.0 - texcoord_mask.y);
    } else {
        uv_dest = position;
        uv_mask = position;
    }
}
)";
    return text;
}

const std::string& face_swap_fragment_shader() {
    // The partner's pixel is mixed over the face's own pixel by the mask's red channel. With a =
    // 0.25, a pixel is a quarter partner and three quarters own frame. Alpha is forced to 1 in the
    // face pass.
    static const std::string text = R"(
precision highp float;
uniform sampler2D camera_background;
uniform sampler2D s_mask;
uniform float is_face;
varying vec2 uv_base;
varying vec2 uv_dest;
varying vec2 uv_mask;
void main() {
    if (is_face > 0.5) {
        vec3 base = texture2D(camera_background, uv_base).rgb;
        vec3 dest = texture2D(camera_background, uv_dest).rgb;
        float a = texture2D(s_mask, uv_mask).r;
        gl_FragColor = vec4(dest * a + base * (1.0 - a), 1.0);
    } else {
        gl_FragColor = texture2D(camera_background, uv_base);
    }
}
)";
    return text;
}

}  // namespace ae
