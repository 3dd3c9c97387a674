// Depth of a caster seen from the light: the pass sets the light's view and projection as the
// draw's, so the model-view-projection already lands in the light's clip space.
#include "mesh_transform.glsl"

void main() { gl_Position = mesh_clip_position(mesh_local_position(mesh_local_matrix())); }
