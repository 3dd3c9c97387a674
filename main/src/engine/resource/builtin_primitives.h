// The set of built-in shapes the resource manager keeps for its lifetime and the loaders draw
// from when a description names a cube, plane, sphere, skybox or screen canvas. A mesh handed out
// points into its primitive's arrays: it must not outlive the set.
#pragma once

#include <array>
#include <memory>

#include "engine/resource/primitive_base.h"

namespace ae {

class BuiltinPrimitives {
public:
    BuiltinPrimitives() = default;
    ~BuiltinPrimitives() { destroy(); }
    BuiltinPrimitives(const BuiltinPrimitives&) = delete;
    BuiltinPrimitives& operator=(const BuiltinPrimitives&) = delete;

    // Makes the six shapes (the sphere with 30 rings, 30 sectors, radius 0.5).
    void build();
    // The mesh of a PrimitiveKind 0..5; empty for any other kind or before `build`.
    std::shared_ptr<Mesh> get_mesh(int kind) const;
    // Deletes the shapes in kind order.
    void destroy();

private:
    std::array<std::unique_ptr<PrimitiveBase>, k_primitive_kind_count> _primitives;
};

}  // namespace ae
