#include "sky_vertex.glsl"
