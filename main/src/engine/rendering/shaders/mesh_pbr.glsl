// Metallic-roughness shading of one surface point. Light intensities are scaled so that a white
// light of intensity 1 straight onto a white matte surface gives white: the BRDF terms carry
// a factor pi against their textbook form.
#include "mesh_lights.glsl"

#define PI 3.14159265

uniform vec4 u_metallicRoughness;  // roughness, metallic
uniform vec4 u_clearCoat;          // strength, roughness
uniform vec4 u_sheenColor;         // colour, on when w > 0.5
uniform vec4 u_subsurfaceColor;    // colour, on when w > 0.5
uniform vec4 u_map_intensity;      // image light scale in x
uniform vec4 u_cameraPosition;

struct Surface {
    vec3 normal;
    vec3 view;
    vec3 diffuse;  // linear, already without the metallic part
    vec3 f0;
    float roughness;
    float occlusion;
    vec3 sheen;
    vec3 subsurface;
};

vec3 fresnel(vec3 f0, float cosine) { return f0 + (1.0 - f0) * pow(1.0 - cosine, 5.0); }

float ggx_distribution(float n_dot_h, float roughness) {
    float a = roughness * roughness;
    float a2 = a * a;
    float d = n_dot_h * n_dot_h * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

// Height-correlated Smith visibility.
float smith_visibility(float n_dot_l, float n_dot_v, float roughness) {
    float a = roughness * roughness;
    float a2 = a * a;
    float lv = n_dot_l * sqrt(n_dot_v * n_dot_v * (1.0 - a2) + a2);
    float vl = n_dot_v * sqrt(n_dot_l * n_dot_l * (1.0 - a2) + a2);
    return 0.5 / max(lv + vl, 1e-5);
}

// Light of `radiance` arriving from direction `l` (towards the light).
vec3 shade_light(Surface s, vec3 l, vec3 radiance) {
    float wrapped = dot(s.normal, l);
    float n_dot_l = max(wrapped, 0.0);
    vec3 result = vec3(0.0);
    if (u_subsurfaceColor.w > 0.5) {
        // Light scattered under the surface reaches a little past the terminator.
        result += s.subsurface * s.diffuse * max((wrapped + 0.5) / 1.5 - n_dot_l, 0.0) * radiance;
    }
    if (n_dot_l <= 0.0) return result;
    vec3 h = normalize(l + s.view);
    float n_dot_v = max(dot(s.normal, s.view), 1e-4);
    float n_dot_h = max(dot(s.normal, h), 0.0);
    float v_dot_h = max(dot(s.view, h), 0.0);
    vec3 f = fresnel(s.f0, v_dot_h);
    vec3 specular = f * ggx_distribution(n_dot_h, s.roughness) * smith_visibility(n_dot_l, n_dot_v, s.roughness) * PI;
    vec3 lobe = (1.0 - f) * s.diffuse + specular;
    if (u_sheenColor.w > 0.5) {
        // Charlie sheen with the surface's roughness and Neubelt's visibility.
        float inverse_r = 1.0 / max(s.roughness, 0.07);
        float sin_h = sqrt(max(1.0 - n_dot_h * n_dot_h, 0.0));
        float d = (2.0 + inverse_r) * pow(sin_h, inverse_r) / (2.0 * PI);
        float v = 1.0 / (4.0 * (n_dot_l + n_dot_v - n_dot_l * n_dot_v));
        lobe += s.sheen * d * v * PI;
    }
    if (u_clearCoat.x > 0.0) {
        float coat_roughness = clamp(u_clearCoat.y, 0.03, 1.0);
        float fc = (0.04 + 0.96 * pow(1.0 - v_dot_h, 5.0)) * u_clearCoat.x;
        float coat = fc * ggx_distribution(n_dot_h, coat_roughness) * smith_visibility(n_dot_l, n_dot_v, coat_roughness) * PI;
        lobe = lobe * (1.0 - fc) + vec3(coat);
    }
    return result + lobe * radiance * n_dot_l;
}

// Every light of the scene; the first directional light is dimmed by `shadow`.
vec3 direct_lights(Surface s, vec3 position, float shadow) {
    vec3 total = vec3(0.0);
    int count = light_count(u_lightCount.x, MAX_AMBIENT_LIGHTS);
    for (int i = 0; i < MAX_AMBIENT_LIGHTS; ++i) {
        if (i >= count) break;
        total += s.diffuse * s.occlusion * u_lightAmbient[i].rgb * u_lightAmbient[i].w;
    }
    count = light_count(u_lightCount.y, MAX_DIRECTIONAL_LIGHTS);
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHTS; ++i) {
        if (i >= count) break;
        vec4 colour = u_lightDir[i * 2 + 1];
        vec3 lit = shade_light(s, normalize(u_lightDir[i * 2].xyz), colour.rgb * colour.w);
        total += i == 0 ? lit * shadow : lit;
    }
    count = light_count(u_lightCount.z, MAX_POINT_LIGHTS);
    for (int i = 0; i < MAX_POINT_LIGHTS; ++i) {
        if (i >= count) break;
        vec4 place = u_lightPoint[i * 2];
        vec4 colour = u_lightPoint[i * 2 + 1];
        vec3 towards = place.xyz - position;
        float distance = length(towards);
        total += shade_light(s, towards / max(distance, 1e-4), colour.rgb * colour.w * distance_falloff(distance, place.w));
    }
    count = light_count(u_lightCount.w, MAX_SPOT_LIGHTS);
    for (int i = 0; i < MAX_SPOT_LIGHTS; ++i) {
        if (i >= count) break;
        vec4 place = u_lightSpot[i * 3];
        vec4 cone = u_lightSpot[i * 3 + 1];
        vec4 colour = u_lightSpot[i * 3 + 2];
        vec3 towards = place.xyz - position;
        float distance = length(towards);
        vec3 l = towards / max(distance, 1e-4);
        // The edge softens over the outer tenth of the cone.
        float inside = clamp((dot(-l, normalize(cone.xyz)) - cone.w) / max((1.0 - cone.w) * 0.1, 1e-4), 0.0, 1.0);
        total += shade_light(s, l, colour.rgb * colour.w * inside * distance_falloff(distance, place.w));
    }
    count = light_count(u_lightCountExtra.x, MAX_HEMISPHERE_LIGHTS);
    for (int i = 0; i < MAX_HEMISPHERE_LIGHTS; ++i) {
        if (i >= count) break;
        float up = dot(s.normal, normalize(u_lightHemiSphere[i * 3].xyz)) * 0.5 + 0.5;
        vec4 sky = u_lightHemiSphere[i * 3 + 1];
        vec3 ground = u_lightHemiSphere[i * 3 + 2].rgb;
        total += s.diffuse * s.occlusion * mix(ground, sky.rgb, up) * sky.w;
    }
    return total;
}

// Light from the surroundings: harmonics or the irradiance cube for the diffuse part, the
// radiance cube with the DFG table for the specular part.
vec3 image_light(Surface s) {
    float scale = u_map_intensity.x;
    if (scale <= 0.0) return vec3(0.0);
    vec3 irradiance = vec3(0.0);
    if (u_lightCountExtra.y > 0.5) {
        irradiance = vec3(harmonics_irradiance(s.normal));
    } else if (texture_used(CUBE_IRRADIANCE)) {
        irradiance = pow(texture(s_cubeIrradiance, s.normal).rgb, vec3(2.2));
    }
    vec3 total = s.diffuse * irradiance;
    if (texture_used(CUBE_RADIANCE)) {
        float n_dot_v = max(dot(s.normal, s.view), 1e-4);
        float levels = log2(float(textureSize(s_cubeRadiance, 0).x)) ;
        vec3 prefiltered = pow(textureLod(s_cubeRadiance, reflect(-s.view, s.normal), s.roughness * levels).rgb, vec3(2.2));
        vec2 dfg = texture_used(DFG_LUT) ? texture(s_dfgLut, vec2(n_dot_v, s.roughness)).rg : vec2(1.0, 0.0);
        total += prefiltered * (s.f0 * dfg.x + dfg.y);
    }
    return total * s.occlusion * scale;
}
