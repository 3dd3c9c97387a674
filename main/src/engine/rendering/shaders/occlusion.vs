// An occluder: it fills the depth buffer where it stands so that later draws behind it are hidden.
#include "mesh_transform.glsl"

void main() { gl_Position = mesh_clip_position(mesh_local_position(mesh_local_matrix())); }
