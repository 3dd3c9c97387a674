// Vertex stage of the passes that draw a textured triangle list: the full-screen copies and
// filters (whose positions come with the full-screen projection) and the textured quads and
// planes of the scene. The clip position goes along for passes that find the screen under a
// fragment.
precision highp float;

in vec3 a_position;
in vec2 a_texcoord0;

uniform mat4 u_modelViewProj;

out vec2 v_texcoord0;
out vec4 v_clip;

void main() {
    v_texcoord0 = a_texcoord0;
    v_clip = u_modelViewProj * vec4(a_position, 1.0);
    gl_Position = v_clip;
}
