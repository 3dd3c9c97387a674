#include "mesh_transform.glsl"
#include "mesh_texcoord.glsl"

in vec2 a_texcoord0;
in vec3 a_normal;
#if NYXA_NORMAL_MAPPING == NYXA_ENABLED
in vec4 a_tangent;
out vec4 v_tangent;
#endif
#if NYXA_SHADOW_MAPPING == NYXA_ENABLED
// Light clip space of the first directional light, from the model-space position.
uniform mat4 u_shadow_cast;
out vec4 v_shadow_position;
#endif

out vec2 v_texcoord;
out vec3 v_world_position;
out vec3 v_model_position;
out vec3 v_normal;

void main() {
    mat4 local = mesh_local_matrix();
    vec4 position = mesh_local_position(local);
    mat4 world = u_model[0] * local;
    // Normals go through the inverse transpose, so that scaling one axis keeps them upright.
    mat3 normal_matrix = transpose(inverse(mat3(world)));
    v_normal = normal_matrix * a_normal;
#if NYXA_NORMAL_MAPPING == NYXA_ENABLED
    v_tangent = vec4(mat3(world) * a_tangent.xyz, a_tangent.w);
#endif
#if NYXA_SHADOW_MAPPING == NYXA_ENABLED
    v_shadow_position = u_shadow_cast * position;
#endif
    v_texcoord = flipped_texcoord(a_texcoord0);
    v_model_position = position.xyz;
    v_world_position = (u_model[0] * position).xyz;
    gl_Position = mesh_clip_position(position);
}
