// Decoded video frames arrive as an external image where the platform hands them over that way,
// else as a 2D texture.
#if NYXA_OES_TEXTURE == NYXA_ENABLED
#extension GL_OES_EGL_image_external_essl3 : require
#define SHOWN_SAMPLER samplerExternalOES
#endif
#include "show_texture.glsl"
