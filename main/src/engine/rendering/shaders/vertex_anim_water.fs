// The baked water's colour: deep-water blue under the sky reflection. With refraction the live
// colour picture, shifted by the surface normal, shows through tinted; a shift that would land
// on something in front of the water (the live depth picture nearer than this fragment) is not
// taken, so objects before the water are not pulled into it.
precision highp float;

in vec3 v_world_position;
in vec3 v_normal;
in vec4 v_clip;

#if NYXA_REFRACT == NYXA_ENABLED
uniform sampler2D s_realTimeColorTexture;
uniform highp sampler2D s_realTimeDepthTexture;
#endif

out vec4 o_color;

#include "water_shading.glsl"

const vec3 k_deep_water = vec3(0.05, 0.2, 0.25);
const vec3 k_water_tint = vec3(0.6, 0.85, 0.9);

void main() {
    vec3 normal = normalize(v_normal);
    vec3 base = k_deep_water;
#if NYXA_REFRACT == NYXA_ENABLED
    vec2 screen = screen_position(v_clip);
    vec2 shift = normal.xz * 0.03;
    if (texture(s_realTimeDepthTexture, screen + shift).r < gl_FragCoord.z) shift = vec2(0.0);
    base = texture(s_realTimeColorTexture, screen + shift).rgb * k_water_tint;
#endif
    o_color = vec4(water_shading(base, normal, v_world_position), 1.0);
}
