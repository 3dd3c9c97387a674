#include "engine/image-proc/mesh/mesh_shaders.h"

namespace ae {

const std::string& mesh_vertex_shader() {
    // "uv" is the mesh's texture coordinate (v flipped) for case fragment shaders, "bg_uv" the
    // vertex's place in the output.
    static const std::string text = R"(
attribute vec2 position;
attribute vec2 tex_coord;
uniform float draw_bg;
varying vec2 uv;
varying vec2 bg_uv;
void main() {
    gl_Position = vec4(2.0 * position - 1.0, 0.0, 1.0);
    if (draw_bg > 0.0) {
        uv = position;
        bg_uv = position;
    } else {
        bg_uv = 0.5 * gl_Position.xy / gl_Position.w + 0.5;
        uv = vec2(tex_coord.x, 1.0 - tex_coord.y);
    }
}
)";
    return text;
}

const std::string& mesh_fragment_shader() {
    static const std::string text = R"(
precision highp float;
uniform sampler2D color_map;
uniform float draw_bg;
varying vec2 uv;
varying vec2 bg_uv;
void main() {
    gl_FragColor = draw_bg > 0.0 ? texture2D(color_map, uv) : texture2D(color_map, bg_uv);
}
)";
    return text;
}

}  // namespace ae
