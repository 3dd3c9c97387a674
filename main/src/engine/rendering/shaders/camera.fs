// The camera picture from its two planes: luma (R8) and interleaved chroma (RG8: Cb, Cr). The
// planes are stored sideways relative to the screen, hence the swapped coordinates.
precision highp float;

in vec2 v_texcoord0;

uniform sampler2D s_cameraImageY;
uniform sampler2D s_cameraImageCbCr;

out vec4 o_color;

void main() {
    vec2 uv = v_texcoord0.yx;
    float y = texture(s_cameraImageY, uv).r;
    vec2 cbcr = texture(s_cameraImageCbCr, uv).rg - 0.5;
    vec3 rgb = vec3(y + 1.403 * cbcr.y, y - 0.344 * cbcr.x - 0.714 * cbcr.y, y + 1.773 * cbcr.x);
    o_color = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
