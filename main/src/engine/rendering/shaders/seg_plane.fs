// A plane in the scene that the person stands in front of: where the person mask is high the
// camera picture covers the plane.
precision highp float;

in vec2 v_texcoord0;
in vec4 v_clip;

uniform sampler2D s_texColor;
uniform sampler2D s_cameraBackground;

out vec4 o_color;

#include "global_material.glsl"
#include "segment_mask.glsl"

void main() {
    vec2 screen = v_clip.xy / v_clip.w * 0.5 + 0.5;
    vec4 plane = texture(s_texColor, v_texcoord0);
    vec4 camera = texture(s_cameraBackground, screen);
    o_color = faded(mix(plane, camera, smoothed_mask(mask_position(screen))));
}
