// Blends up to fifteen morph targets into the positions, written back vertex by vertex through
// transform feedback rather than drawn. With the position they fill all sixteen attribute slots.
in vec3 a_position;
in vec3 a_morphtarget0;
in vec3 a_morphtarget1;
in vec3 a_morphtarget2;
in vec3 a_morphtarget3;
in vec3 a_morphtarget4;
in vec3 a_morphtarget5;
in vec3 a_morphtarget6;
in vec3 a_morphtarget7;
in vec3 a_morphtarget8;
in vec3 a_morphtarget9;
in vec3 a_morphtarget10;
in vec3 a_morphtarget11;
in vec3 a_morphtarget12;
in vec3 a_morphtarget13;
in vec3 a_morphtarget14;
// Weight of target i at element i % 4 of vector i / 4.
uniform vec4 u_morphTargetWeights[4];

out vec3 v_transformFeedbackOut;

void main() {
    vec4 w0 = u_morphTargetWeights[0];
    vec4 w1 = u_morphTargetWeights[1];
    vec4 w2 = u_morphTargetWeights[2];
    vec4 w3 = u_morphTargetWeights[3];
    v_transformFeedbackOut = a_position
        + w0.x * a_morphtarget0 + w0.y * a_morphtarget1 + w0.z * a_morphtarget2 + w0.w * a_morphtarget3
        + w1.x * a_morphtarget4 + w1.y * a_morphtarget5 + w1.z * a_morphtarget6 + w1.w * a_morphtarget7
        + w2.x * a_morphtarget8 + w2.y * a_morphtarget9 + w2.z * a_morphtarget10 + w2.w * a_morphtarget11
        + w3.x * a_morphtarget12 + w3.y * a_morphtarget13 + w3.z * a_morphtarget14;
    gl_Position = vec4(v_transformFeedbackOut, 1.0);
}
