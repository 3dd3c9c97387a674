// Fragment stage that shows one texture at the interpolated texture coordinate. The includer may
// name the sampler (SHOWN_TEXTURE, s_texColor unless defined) and its type (SHOWN_SAMPLER,
// sampler2D unless defined; samplerExternalOES for frames that arrive as external images).
#ifndef SHOWN_TEXTURE
#define SHOWN_TEXTURE s_texColor
#endif
#ifndef SHOWN_SAMPLER
#define SHOWN_SAMPLER sampler2D
#endif
precision highp float;

in vec2 v_texcoord0;

uniform SHOWN_SAMPLER SHOWN_TEXTURE;

out vec4 o_color;

void main() {
    o_color = texture(SHOWN_TEXTURE, v_texcoord0);
}
