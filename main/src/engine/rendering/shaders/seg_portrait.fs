#include "segmented_sky.glsl"
