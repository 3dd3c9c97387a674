#include "show_texture.glsl"
