// The fixed built-in shapes: a unit segment, a unit cube, a horizontal and an upright unit square,
// and the inside-facing cube a sky is drawn on. Their arrays are fixed tables kept in the object.
#pragma once

#include <array>
#include <cstdint>

#include "engine/resource/primitive_base.h"

namespace ae {

// (0, 0, 0) to (1, 0, 0), drawn as lines from its two vertices alone.
class Line final : public PrimitiveBase {
public:
    Line();

private:
    std::array<float, 6> _vertices;
    // Kept for layouts that draw it indexed; the mesh counts no indices.
    std::array<uint16_t, 2> _indices{{0, 1}};
};

// Edge 1 about the origin, four vertices a face with the face normal, counter-clockwise seen from
// outside.
class Cube final : public PrimitiveBase {
public:
    Cube();

private:
    std::array<float, 24 * 8> _vertices;
    std::array<uint16_t, 36> _indices;
};

// 1 x 1 in the plane y = 0, facing +y.
class Quad final : public PrimitiveBase {
public:
    Quad();

private:
    std::array<float, 4 * 8> _vertices;
    std::array<uint16_t, 6> _indices;
};

// 1 x 1 in the plane z = 0 with normal +z; its triangles run clockwise seen from +z, as the screen
// images drawn on it expect.
class Canvas final : public PrimitiveBase {
public:
    Canvas();

private:
    std::array<float, 4 * 8> _vertices;
    std::array<uint16_t, 6> _indices;
};

// The cube [-1, 1]³ as 12 unindexed triangles, counter-clockwise seen from inside.
class Skybox final : public PrimitiveBase {
public:
    Skybox();

private:
    std::array<float, 36 * 3> _vertices;
};

}  // namespace ae
