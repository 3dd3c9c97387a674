// 13-tap downsampling of the bloom chain. u_pixelSize is the blur radius over the destination
// size, one destination pixel at radius 1: the inner taps sit half of it away (one source texel),
// the outer ones all of it.
precision highp float;

in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;

out vec4 o_color;

vec4 tap(float x, float y) {
    return texture(s_tex, v_texcoord0 + vec2(x, y) * u_pixelSize.xy);
}

void main() {
    vec4 inner = tap(0.0, 0.0) + tap(-0.5, -0.5) + tap(0.5, -0.5) + tap(-0.5, 0.5) + tap(0.5, 0.5);
    vec4 edges = tap(-1.0, 0.0) + tap(1.0, 0.0) + tap(0.0, -1.0) + tap(0.0, 1.0);
    vec4 corners = tap(-1.0, -1.0) + tap(1.0, -1.0) + tap(-1.0, 1.0) + tap(1.0, 1.0);
    o_color = inner * 0.125 + edges * 0.0625 + corners * 0.03125;
}
