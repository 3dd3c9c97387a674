// The navigation path's texture flows along v: u_time.x scrolls it, and u_navi_fade.x scales the
// scroll so that a fading path settles.
precision highp float;

in vec2 v_texcoord0;

uniform sampler2D s_texColor;
uniform vec4 u_navi_fade;
uniform vec4 u_time;

out vec4 o_color;

void main() {
    o_color = texture(s_texColor, vec2(v_texcoord0.x, v_texcoord0.y - u_time.x * u_navi_fade.x));
}
