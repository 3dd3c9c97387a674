// What the geometry bindings do beyond one engine call. Included by the generated module only.
#pragma once

#include <type_traits>

#include "engine/base/math/ar_vec3.h"
#include "engine/rendering/geometry/plane.h"
#include "engine/system/world/billboard.h"

namespace ae {

inline void plane_set(Plane* self, const ARVec3& normal, float distance) { self->set(normal.to_glm(), distance); }
inline ARVec3 plane_normal(Plane* self) { return ARVec3(self->get_normal()); }
inline void plane_set_normal(Plane* self, const ARVec3& normal) { self->set_normal(normal.to_glm()); }

// Scripts read and write the corners of an OBB as the vectors `_p1`..`_p8`, references into the
// record. Both vector types are three packed floats, so a corner is viewed as a script vector in
// place.
static_assert(sizeof(ARVec3) == sizeof(glm::vec3) && std::is_standard_layout_v<ARVec3> &&
              std::is_trivially_copyable_v<ARVec3>);

inline ARVec3& obb_corner(OBB* self, int number) {
    return *reinterpret_cast<ARVec3*>(&self->corners[static_cast<std::size_t>(number - 1)]);
}

}  // namespace ae
