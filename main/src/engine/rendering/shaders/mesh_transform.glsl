// Where a mesh vertex lands: morph targets added to the position, then the rigid node matrix or
// the weighted bone matrices, then the draw's model-view-projection. Programs without a mesh-type
// or morph group draw rigid and unmorphed unless they say otherwise before the include.
#ifndef NYXA_MESH_TYPE
#define NYXA_MESH_TYPE NYXA_MESH_RIGID
#endif
#ifndef NYXA_USE_MORPH
#define NYXA_USE_MORPH NYXA_DISABLED
#endif

// u_model[0] is the entity's model matrix, u_model[1] the node matrix under it.
uniform mat4 u_model[2];
uniform mat4 u_modelViewProj;

in vec3 a_position;

#if NYXA_MESH_TYPE == NYXA_MESH_SKIN
// As many bones as the passes upload; rows 0 to 2 of each bone, row 3 is (0, 0, 0, 1).
#define MESH_MAX_BONES 80
in vec4 a_indices;
in vec4 a_weight;
uniform vec4 u_bones_per_vertex;
uniform vec4 u_skinMatRow1[MESH_MAX_BONES];
uniform vec4 u_skinMatRow2[MESH_MAX_BONES];
uniform vec4 u_skinMatRow3[MESH_MAX_BONES];

mat4 bone_matrix(float index) {
    // A vertex naming a bone past the array reads the last one rather than memory after it.
    int i = clamp(int(index + 0.5), 0, MESH_MAX_BONES - 1);
    return transpose(mat4(u_skinMatRow1[i], u_skinMatRow2[i], u_skinMatRow3[i], vec4(0.0, 0.0, 0.0, 1.0)));
}

mat4 skin_matrix() {
    mat4 skin = mat4(0.0);
    int bones = min(int(u_bones_per_vertex.x), 4);
    for (int i = 0; i < 4; ++i) {
        if (i >= bones) break;
        skin += a_weight[i] * bone_matrix(a_indices[i]);
    }
    return skin;
}
#endif

#if NYXA_USE_MORPH == NYXA_ENABLED
// Nine targets fit the attribute slots beside a skinned, textured, tangent-space vertex.
#define MESH_MAX_MORPH_TARGETS 9
in vec3 a_morphtarget0;
in vec3 a_morphtarget1;
in vec3 a_morphtarget2;
in vec3 a_morphtarget3;
in vec3 a_morphtarget4;
in vec3 a_morphtarget5;
in vec3 a_morphtarget6;
in vec3 a_morphtarget7;
in vec3 a_morphtarget8;
uniform vec4 u_morphTargetCount;
// Four influences to a vector, target i at element i % 4 of vector i / 4.
uniform vec4 u_morphTargetInfluences[3];

vec3 morphed_position() {
    vec3 deltas[MESH_MAX_MORPH_TARGETS] = vec3[](a_morphtarget0, a_morphtarget1, a_morphtarget2, a_morphtarget3,
                                                a_morphtarget4, a_morphtarget5, a_morphtarget6, a_morphtarget7,
                                                a_morphtarget8);
    vec3 position = a_position;
    int count = min(int(u_morphTargetCount.x), MESH_MAX_MORPH_TARGETS);
    for (int i = 0; i < MESH_MAX_MORPH_TARGETS; ++i) {
        if (i >= count) break;
        position += u_morphTargetInfluences[i / 4][i % 4] * deltas[i];
    }
    return position;
}
#else
vec3 morphed_position() { return a_position; }
#endif

// The matrix from the vertex's own space into the entity's model space.
mat4 mesh_local_matrix() {
#if NYXA_MESH_TYPE == NYXA_MESH_SKIN
    return skin_matrix();
#else
    return u_model[1];
#endif
}

// The position in the entity's model space, after morphing and skinning.
vec4 mesh_local_position(mat4 local) { return local * vec4(morphed_position(), 1.0); }

vec4 mesh_clip_position(vec4 local_position) { return u_modelViewProj * local_position; }

// The position as it would be without bones and morph targets.
vec4 mesh_rest_clip_position() { return u_modelViewProj * (u_model[1] * vec4(a_position, 1.0)); }
