precision highp float;

in vec3 a_position;
in vec2 a_texcoord0;
in vec3 a_normal;
in vec4 a_tangent;

uniform mat4 u_model;
uniform mat4 u_modelViewProj;

out vec2 v_texcoord0;
out vec3 v_world_position;
out vec3 v_normal;
out vec3 v_tangent;
out vec3 v_bitangent;
out vec4 v_clip;

void main() {
    mat3 rotation = mat3(u_model);
    v_texcoord0 = a_texcoord0;
    v_world_position = (u_model * vec4(a_position, 1.0)).xyz;
    v_normal = rotation * a_normal;
    v_tangent = rotation * a_tangent.xyz;
    // The tangent's w carries the handedness of the texture's v axis.
    v_bitangent = cross(v_normal, v_tangent) * a_tangent.w;
    v_clip = u_modelViewProj * vec4(a_position, 1.0);
    gl_Position = v_clip;
}
