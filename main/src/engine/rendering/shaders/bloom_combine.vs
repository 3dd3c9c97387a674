#include "textured_vertex.glsl"
