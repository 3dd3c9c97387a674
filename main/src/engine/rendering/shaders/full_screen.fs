#define SHOWN_TEXTURE s_input
#include "show_texture.glsl"
