// Fragment stage of the segmented sky: the sky where the person mask is low, the camera picture
// where it is high, both found at the fragment's place on the screen (u_cameraSize is the size of
// the picture drawn into). With SKY_FILTER defined, the filter map tints the sky.
precision highp float;

in vec3 v_direction;

uniform samplerCube s_cubeskybox;
uniform sampler2D s_cameraBackground;
uniform vec4 u_cameraSize;
#ifdef SKY_FILTER
uniform sampler2D s_filterMap;
#endif

out vec4 o_color;

#include "global_material.glsl"
#include "segment_mask.glsl"

void main() {
    vec2 screen = gl_FragCoord.xy / max(u_cameraSize.xy, vec2(1.0));
    vec4 sky = texture(s_cubeskybox, v_direction);
#ifdef SKY_FILTER
    sky *= texture(s_filterMap, screen);
#endif
    vec4 camera = texture(s_cameraBackground, screen);
    o_color = faded(mix(sky, camera, smoothed_mask(mask_position(screen))));
}
