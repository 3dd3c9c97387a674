// The material's known textures. Each is read only while its "u_tex_used" entry is 1, so a
// texture slot the material never filled cannot leak whatever the unit holds into the picture.
uniform vec4 u_tex_used[3];

#define TEX_COLOR 0
#define TEX_NORMAL 1
#define TEX_OCCLUSION 2
#define TEX_EMISSIVE 3
#define TEX_METALLIC_ROUGHNESS 4
#define CUBE_IRRADIANCE 5
#define CUBE_RADIANCE 6
#define DFG_LUT 7
#define TEX_SHEEN 8
#define TEX_SUBSURFACE 9

uniform sampler2D s_texColor;
uniform sampler2D s_texNormal;
uniform sampler2D s_occlusion;
uniform sampler2D s_texEmissive;
uniform sampler2D s_metallicRoughness;
uniform samplerCube s_cubeIrradiance;
uniform samplerCube s_cubeRadiance;
uniform sampler2D s_dfgLut;
uniform sampler2D s_texSheen;
uniform sampler2D s_texSubsurface;

bool texture_used(int index) { return u_tex_used[index / 4][index % 4] > 0.5; }

// The texel, or `unused` when the material has no such texture.
vec4 material_texel(int index, sampler2D map, vec2 texcoord, vec4 unused) {
    return texture_used(index) ? texture(map, texcoord) : unused;
}
