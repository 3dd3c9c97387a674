// Water whose surface is baked as vertex animation: the position and normal textures hold one
// column per vertex (a_texcoord0.x) and one row per frame. u_vertex_anim_config is (position
// scale, rate, progress, 0): the frame row is a_texcoord0.y moved on by progress x rate, wrapping.
// Positions are stored as floats in model space, normals as colours (n x 0.5 + 0.5); both are
// fetched texel by texel, as float textures cannot be filtered.
precision highp float;

in vec2 a_texcoord0;

uniform mat4 u_model;
uniform mat4 u_modelViewProj;
uniform highp sampler2D s_vertexPos;
uniform highp sampler2D s_vertexNormal;
uniform vec4 u_vertex_anim_config;

out vec3 v_world_position;
out vec3 v_normal;
out vec4 v_clip;

vec4 fetch(highp sampler2D frames, vec2 at) {
    ivec2 size = textureSize(frames, 0);
    ivec2 texel = clamp(ivec2(at * vec2(size)), ivec2(0), size - 1);
    return texelFetch(frames, texel, 0);
}

void main() {
    vec2 at = vec2(a_texcoord0.x, fract(a_texcoord0.y + u_vertex_anim_config.z * u_vertex_anim_config.y));
    vec3 position = fetch(s_vertexPos, at).xyz * u_vertex_anim_config.x;
    vec3 normal = fetch(s_vertexNormal, at).xyz * 2.0 - 1.0;
    v_world_position = (u_model * vec4(position, 1.0)).xyz;
    v_normal = mat3(u_model) * normal;
    v_clip = u_modelViewProj * vec4(position, 1.0);
    gl_Position = v_clip;
}
