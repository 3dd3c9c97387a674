// A 4 x 4 float matrix for shaders (a filter's model-view-projection), identity when default-made.
#pragma once

#include "engine/math/square_matrix.h"
#include "engine/math/vector4.h"

namespace ae {

// SquareMatrix with M = Matrix4 supplies the element-wise arithmetic; this class adds the
// row-order setter and the product with a vector.
class Matrix4 : public SquareMatrix<Matrix4, 4> {
public:
    static const Matrix4 IDENTITY;

    Matrix4() { setIdentity(); }
    // The sixteen floats are taken in column order, as GL expects, and are not reordered.
    explicit Matrix4(const float* values) { SquareMatrix::set(values); }
    Matrix4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
            float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
        set(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
    }
    Matrix4(const Matrix4&) = default;
    Matrix4& operator=(const Matrix4&) = default;

    using SquareMatrix::set;
    // Row by row.
    void set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
        _set_rows({m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44});
    }

    using SquareMatrix::multiply;
    // The matrix times the column vector v.
    Vector4 multiply(const Vector4& v) const {
        // Row r of the matrix is m[r], m[4+r], m[8+r], m[12+r]. Example: Matrix4(1,0,0,5, 0,1,0,0,
        // 0,0,1,0, 0,0,0,1) stores m14 = 5 at m[12], so (1,2,3,1) becomes (6,2,3,1).
        return Vector4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                       m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                       m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                       m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
    }
};

}  // namespace ae
