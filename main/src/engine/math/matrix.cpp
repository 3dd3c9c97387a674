/*
 * Holds the one definition of each IDENTITY constant, each made by its default constructor.
 */
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"

namespace ae {

const Matrix3 Matrix3::IDENTITY;
const Matrix4 Matrix4::IDENTITY;

}  // namespace ae
