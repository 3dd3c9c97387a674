// The built-in sphere: rings from the pole at -y to the pole at +y, sectors around y, with the last
// sector repeating the first so that the texture seam has vertices of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/resource/primitive_base.h"

namespace ae {

class Sphere final : public PrimitiveBase {
public:
    // Sides of the grid: 2 to k_max_side each, and rings × sectors vertices must be addressable by
    // 16-bit indices.
    static constexpr int k_max_side = 256;

    // No arrays and no mesh until rebuilt.
    Sphere() = default;
    Sphere(int rings, int sectors, float radius);

    // Makes the arrays again and a new mesh for them. Refused with a log line, everything kept, for
    // sides outside 2..k_max_side or a grid of more than 65536 vertices.
    bool rebuild(int rings, int sectors, float radius);

private:
    std::vector<float> _vertices;
    std::vector<uint16_t> _indices;
};

}  // namespace ae
