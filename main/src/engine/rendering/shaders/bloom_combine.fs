// The bloom light picture as it is; the draw's blend state adds it onto the scene.
#define SHOWN_TEXTURE s_light
#include "show_texture.glsl"
