// User-interface triangles come in pixels; u_projmtx maps them onto the view.
precision highp float;

in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;

uniform mat4 u_projmtx;

out vec2 v_texcoord0;
out vec4 v_color0;

void main() {
    v_texcoord0 = a_texcoord0;
    v_color0 = a_color0;
    gl_Position = u_projmtx * vec4(a_position, 0.0, 1.0);
}
