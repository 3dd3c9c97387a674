// The wedge that points at a target off the screen: mirrored about the vertical centre line, only
// directions between about 22 and 63 degrees above the horizontal stay. Compared as products, so
// the corner where x is 0 needs no division.
precision highp float;

in vec2 v_texcoord0;

out vec4 o_color;

void main() {
    float x = min(v_texcoord0.x, 1.0 - v_texcoord0.x);
    float y = v_texcoord0.y;
    if (y > 2.0 * x || y < 0.41 * x) discard;
    o_color = vec4(1.0);
}
