#include "engine/base/math/ar_mat22.h"

namespace ae {

ARMat22 ARMat22::inverse() const {
    const float det = x.x * y.y - y.x * x.y;
    return {ARVec2(y.y / det, -x.y / det), ARVec2(-y.x / det, x.x / det)};
}

}  // namespace ae
