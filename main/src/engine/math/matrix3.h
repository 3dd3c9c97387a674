// A 3 x 3 float matrix for shaders, identity when default-made.
#pragma once

#include "engine/math/square_matrix.h"

namespace ae {

// All arithmetic comes from SquareMatrix with M = Matrix3, so the operators return Matrix3.
class Matrix3 : public SquareMatrix<Matrix3, 3> {
public:
    static const Matrix3 IDENTITY;

    Matrix3() { setIdentity(); }
    // Reads nine floats already in column order, unlike the nine-argument form. Example:
    // Matrix3(1,2,3,4,5,6,7,8,9) stores m = {1,4,7,2,5,8,3,6,9}.
    explicit Matrix3(const float* values) { SquareMatrix::set(values); }
    Matrix3(float m11, float m12, float m13, float m21, float m22, float m23, float m31, float m32, float m33) {
        set(m11, m12, m13, m21, m22, m23, m31, m32, m33);
    }
    Matrix3(const Matrix3&) = default;
    Matrix3& operator=(const Matrix3&) = default;

    using SquareMatrix::set;
    // Row by row.
    void set(float m11, float m12, float m13, float m21, float m22, float m23, float m31, float m32, float m33) {
        _set_rows({m11, m12, m13, m21, m22, m23, m31, m32, m33});
    }
};

}  // namespace ae
