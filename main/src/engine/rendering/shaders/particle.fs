precision highp float;

in vec4 v_color;
in vec2 v_texcoord;
in float f_type;

uniform sampler2D s_texColor;

out vec4 o_color;

void main() {
    vec2 uv = f_type > 0.5 ? gl_PointCoord : v_texcoord;
    o_color = v_color * texture(s_texColor, uv);
}
