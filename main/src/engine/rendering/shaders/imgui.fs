precision highp float;

in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texfont;

out vec4 o_color;

void main() {
    o_color = v_color0 * texture(s_texfont, v_texcoord0);
}
