/*
 * Fills one slot per PrimitiveKind with its shape, hands out the mesh held by the shape in a slot,
 * and empties the slots again.
 */
#include "engine/resource/builtin_primitives.h"

#include "engine/resource/primitive_shapes.h"
#include "engine/resource/sphere.h"

namespace ae {

void BuiltinPrimitives::build() {
    _primitives[PRIMITIVE_LINE] = std::make_unique<Line>();
    _primitives[PRIMITIVE_CUBE] = std::make_unique<Cube>();
    _primitives[PRIMITIVE_SKYBOX] = std::make_unique<Skybox>();
    _primitives[PRIMITIVE_SPHERE] = std::make_unique<Sphere>(30, 30, 0.5f);
    _primitives[PRIMITIVE_CANVAS] = std::make_unique<Canvas>();
    _primitives[PRIMITIVE_QUAD] = std::make_unique<Quad>();
}

std::shared_ptr<Mesh> BuiltinPrimitives::get_mesh(int kind) const {
    // A negative kind, PRIMITIVE_NONE (6) or an empty slot yields null. Slots are empty before
    // build and after destroy.
    if (kind < 0 || kind >= k_primitive_kind_count || !_primitives[size_t(kind)]) return nullptr;
    return _primitives[size_t(kind)]->get_mesh();
}

void BuiltinPrimitives::destroy() {
    // Slots that are already empty are skipped by reset, so the destructor's call after an
    // explicit destroy does nothing.
    for (auto& primitive : _primitives) primitive.reset();
}

}  // namespace ae
