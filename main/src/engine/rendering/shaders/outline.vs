// The mesh pushed outwards along its normals by a fixed width on screen, so that drawn behind
// the mesh (depth test on, depth write off) it shows as a rim of even width around the shape.
#define NYXA_USE_MORPH NYXA_ENABLED
#include "mesh_transform.glsl"

#define OUTLINE_PIXELS 2.0

in vec3 a_normal;
uniform vec4 u_viewRect;

void main() {
    mat4 local = mesh_local_matrix();
    vec4 position = mesh_clip_position(mesh_local_position(local));
    vec2 normal = (u_modelViewProj * (local * vec4(a_normal, 0.0))).xy;
    float length_on_screen = length(normal);
    // Normals facing the viewer have no direction on screen and stay where they are.
    if (length_on_screen > 1e-6) {
        position.xy += normal / length_on_screen * OUTLINE_PIXELS * 2.0 / max(u_viewRect.zw, vec2(1.0)) * position.w;
    }
    gl_Position = position;
}
