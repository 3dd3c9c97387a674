precision highp float;

#include "mesh_textures.glsl"
#include "mesh_rim.glsl"

uniform vec4 u_base_color;
// Fade: when x is 1, y scales the alpha.
uniform vec4 u_global_material;

in vec2 v_texcoord;
in vec3 v_world_position;
in vec3 v_model_position;
in vec3 v_normal;
#if NYXA_NORMAL_MAPPING == NYXA_ENABLED
in vec4 v_tangent;
#endif

#if NYXA_MESH_LIGHTING == NYXA_LIGHTING_PBR
#include "mesh_pbr.glsl"
#if NYXA_SHADOW_MAPPING == NYXA_ENABLED
#include "mesh_shadow.glsl"
#endif
#else
uniform vec4 u_cameraPosition;
#endif

out vec4 o_color;

vec3 surface_normal() {
    vec3 normal = normalize(v_normal);
#if NYXA_NORMAL_MAPPING == NYXA_ENABLED
    if (texture_used(TEX_NORMAL)) {
        vec3 tangent = normalize(v_tangent.xyz - normal * dot(normal, v_tangent.xyz));
        vec3 bitangent = cross(normal, tangent) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
        vec3 mapped = texture(s_texNormal, v_texcoord).xyz * 2.0 - 1.0;
        normal = normalize(mat3(tangent, bitangent, normal) * mapped);
    }
#endif
    return normal;
}

void main() {
    vec4 base = u_base_color * material_texel(TEX_COLOR, s_texColor, v_texcoord, vec4(1.0));
    vec3 normal = surface_normal();
    vec3 view = normalize(u_cameraPosition.xyz - v_world_position);
#if NYXA_MESH_LIGHTING == NYXA_LIGHTING_PBR
    vec4 metal_rough = material_texel(TEX_METALLIC_ROUGHNESS, s_metallicRoughness, v_texcoord, vec4(1.0));
    float roughness = clamp(metal_rough.g * u_metallicRoughness.x, 0.03, 1.0);
    float metallic = clamp(metal_rough.b * u_metallicRoughness.y, 0.0, 1.0);
    vec3 linear_base = pow(base.rgb, vec3(2.2));
    Surface s;
    s.normal = normal;
    s.view = view;
    s.diffuse = linear_base * (1.0 - metallic);
    s.f0 = mix(vec3(0.04), linear_base, metallic);
    s.roughness = roughness;
    s.occlusion = material_texel(TEX_OCCLUSION, s_occlusion, v_texcoord, vec4(1.0)).r;
    s.sheen = u_sheenColor.rgb * material_texel(TEX_SHEEN, s_texSheen, v_texcoord, vec4(1.0)).rgb;
    s.subsurface = u_subsurfaceColor.rgb * material_texel(TEX_SUBSURFACE, s_texSubsurface, v_texcoord, vec4(1.0)).rgb;
#if NYXA_SHADOW_MAPPING == NYXA_ENABLED
    float shadow = shadow_visibility();
#else
    float shadow = 1.0;
#endif
    vec3 colour = direct_lights(s, v_world_position, shadow) + image_light(s);
    colour += pow(material_texel(TEX_EMISSIVE, s_texEmissive, v_texcoord, vec4(0.0)).rgb, vec3(2.2));
    base.rgb = pow(colour, vec3(0.4545454));
#endif
    base.rgb += rim_light(normal, view, v_model_position);
    if (u_global_material.x > 0.5) base.a *= u_global_material.y;
    o_color = base;
}
