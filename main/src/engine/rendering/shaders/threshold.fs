// Bright pass of the bloom chain. The glow chain also drops glow whose depth lies behind the
// scene's: its depth targets are made for comparison, but are read here as plain depth.
precision highp float;

in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform highp sampler2D s_depth;
uniform highp sampler2D s_depth_refer;
uniform vec4 u_threshold;
uniform vec4 u_depth_compare;

out vec4 o_color;

void main() {
    vec4 colour = texture(s_tex, v_texcoord0);
    float brightest = max(max(colour.r, colour.g), colour.b);
    vec4 result = colour * (max(0.0, brightest - u_threshold.x) / max(brightest, 0.00001));
    if (u_depth_compare.x > 0.00001 && texture(s_depth, v_texcoord0).r > texture(s_depth_refer, v_texcoord0).r) {
        result = vec4(0.0);
    }
    o_color = result;
}
