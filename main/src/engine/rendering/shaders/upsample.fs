// 9-tap tent upsampling of the bloom chain, scaled by the bloom intensity; the draw's blend
// state adds it onto the larger level.
precision highp float;

in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;
uniform vec4 u_intensity;

out vec4 o_color;

vec4 tap(float x, float y) {
    return texture(s_tex, v_texcoord0 + vec2(x, y) * u_pixelSize.xy);
}

void main() {
    vec4 edges = tap(-1.0, 0.0) + tap(1.0, 0.0) + tap(0.0, -1.0) + tap(0.0, 1.0);
    vec4 corners = tap(-1.0, -1.0) + tap(1.0, -1.0) + tap(-1.0, 1.0) + tap(1.0, 1.0);
    o_color = (tap(0.0, 0.0) * 0.25 + edges * 0.125 + corners * 0.0625) * u_intensity.x;
}
