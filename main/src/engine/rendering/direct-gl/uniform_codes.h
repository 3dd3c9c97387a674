// What a uniform descriptor uploads: the codes that shader descriptions give built-in uniform
// names and that materials give their own fields. The render system's upload reads them.
#pragma once

namespace ae {

enum UniformCode : int {
    UNIFORM_MVP = 0,
    UNIFORM_VIEW_INVERSE_TRANSPOSE = 1,
    UNIFORM_MODEL = 2,
    UNIFORM_VIEW = 3,
    UNIFORM_PROJECTION = 4,
    UNIFORM_TIME = 5,
    UNIFORM_CAMERA_FAR = 6,
    UNIFORM_COLOR = 7,
    UNIFORM_MATRIX_VIEW_INVERSE = 8,
    UNIFORM_BONE_MATRICES = 9,
    UNIFORM_BONE_VEC4_0 = 10,
    UNIFORM_BONE_VEC4_1 = 11,
    UNIFORM_BONE_VEC4_2 = 12,
    UNIFORM_BONE_MAT3 = 13,
    UNIFORM_SKINNING = 14,
    UNIFORM_PALETTE = 15,
    UNIFORM_INVERT_MATRIX = 16,
    UNIFORM_DRAW_COLOR = 17,
    UNIFORM_MODEL_VIEW = 18,
    UNIFORM_NORMAL_MATRIX = 19,
    UNIFORM_EXTRA_MATRIX = 20,
    UNIFORM_CAMERA_POSITION = 21,
    UNIFORM_VEC4_VALUE = 22,
    UNIFORM_VEC3_VALUE = 23,
    UNIFORM_VEC2_VALUE = 24,
    UNIFORM_FLOAT_VALUE = 25,
};

}  // namespace ae
