#include "engine/base/math/ar_mat33.h"

namespace ae {

// The adjugate (transposed cofactors) over the determinant.
ARMat33 ARMat33::inverse() const {
    // Named by row: a b c / d e f / g h i, while the fields are columns.
    const float a = x.x, b = y.x, c = z.x;
    const float d = x.y, e = y.y, f = z.y;
    const float g = x.z, h = y.z, i = z.z;
    const float cof00 = e * i - f * h, cof01 = -(d * i - f * g), cof02 = d * h - e * g;
    const float det = a * cof00 + b * cof01 + c * cof02;
    // Column c of the inverse holds the cofactors of row c.
    const ARVec3 col0(cof00 / det, cof01 / det, cof02 / det);
    const ARVec3 col1(-(b * i - c * h) / det, (a * i - c * g) / det, -(a * h - b * g) / det);
    const ARVec3 col2((b * f - c * e) / det, -(a * f - c * d) / det, (a * e - b * d) / det);
    return {col0, col1, col2};
}

}  // namespace ae
