#if NYXA_SEGMENT_FILTER == NYXA_ENABLED
#define SKY_FILTER
#endif
#include "segmented_sky.glsl"
