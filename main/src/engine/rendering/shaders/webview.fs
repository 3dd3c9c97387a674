// The web view renders into a surface whose frames arrive as an external image.
#extension GL_OES_EGL_image_external_essl3 : require
#define SHOWN_SAMPLER samplerExternalOES
#include "show_texture.glsl"
