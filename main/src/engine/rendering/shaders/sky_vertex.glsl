// Vertex stage of the sky passes: the sky mesh around the camera, looked up in the cube map along
// its own positions.
precision highp float;

in vec3 a_position;

uniform mat4 u_modelViewProj;

out vec3 v_direction;

void main() {
    v_direction = a_position;
    gl_Position = u_modelViewProj * vec4(a_position, 1.0);
}
