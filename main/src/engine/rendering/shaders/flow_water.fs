// A river: the normal map drifts along the flow map's directions. Two layers half a period apart
// drift and restart in turn, each weighted out as it restarts, so that the drift never jumps.
// u_river_period is (phase, period, flow strength, speed); u_river_color the water's colour.
// With refraction the live colour picture, shifted by the waves, shows through tinted.
precision highp float;

in vec2 v_texcoord0;
in vec3 v_world_position;
in vec3 v_normal;
in vec3 v_tangent;
in vec3 v_bitangent;
in vec4 v_clip;

uniform sampler2D s_texNormal;
uniform sampler2D s_flowMap;
uniform vec4 u_river_period;
uniform vec4 u_river_color;
#if NYXA_REFRACT == NYXA_ENABLED
uniform sampler2D s_realTimeColorTexture;
#endif

out vec4 o_color;

#include "water_shading.glsl"

vec3 wave_normal(vec2 drift) {
    return texture(s_texNormal, v_texcoord0 - drift).xyz * 2.0 - 1.0;
}

void main() {
    vec2 flow = (texture(s_flowMap, v_texcoord0).rg * 2.0 - 1.0) * u_river_period.z * u_river_period.w;
    float cycle = fract(u_river_period.x / max(u_river_period.y, 0.0001));
    float other = fract(cycle + 0.5);
    float weight = 1.0 - abs(1.0 - 2.0 * cycle);
    vec3 wave = normalize(mix(wave_normal(flow * other), wave_normal(flow * cycle), weight));
    vec3 normal = normalize(normalize(v_tangent) * wave.x + normalize(v_bitangent) * wave.y + normalize(v_normal) * wave.z);
    vec3 base = u_river_color.rgb;
#if NYXA_REFRACT == NYXA_ENABLED
    base *= texture(s_realTimeColorTexture, screen_position(v_clip) + wave.xy * 0.02).rgb;
#endif
    o_color = vec4(water_shading(base, normal, v_world_position), u_river_color.a);
}
