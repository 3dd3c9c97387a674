#include "mesh_transform.glsl"
#include "mesh_texcoord.glsl"

in vec2 a_texcoord0;

out vec2 v_texcoord;

void main() {
    v_texcoord = flipped_texcoord(a_texcoord0);
    gl_Position = mesh_clip_position(mesh_local_position(mesh_local_matrix()));
}
