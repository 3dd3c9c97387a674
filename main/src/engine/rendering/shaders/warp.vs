// A deformed mesh that shows the camera picture as it lies under the undeformed mesh: the skin
// and morph targets move the picture with them.
#include "mesh_transform.glsl"

out vec4 v_rest_position;

void main() {
    v_rest_position = mesh_rest_clip_position();
    gl_Position = mesh_clip_position(mesh_local_position(mesh_local_matrix()));
}
