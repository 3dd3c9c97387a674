/*
 * Generates the sphere's grid of vertices and its triangle list into vectors the object owns, then
 * points a new mesh at them. rebuild checks the grid first, so a refused call keeps the old arrays
 * and the old mesh. Otherwise it drops the old mesh before refilling the vectors that mesh points
 * into.
 */
#include "engine/resource/sphere.h"

#include <cmath>

#include "engine/log/log.h"

namespace ae {

Sphere::Sphere(int rings, int sectors, float radius) { rebuild(rings, sectors, radius); }

bool Sphere::rebuild(int rings, int sectors, float radius) {
    // 256 x 256 = 65536 passes, because the last vertex is then 65535, the largest 16-bit index.
    if (rings < 2 || sectors < 2 || rings > k_max_side || sectors > k_max_side || rings * sectors > 65536) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "sphere: %d rings x %d sectors is outside 2..%d a side or 65536 vertices\n",
               rings, sectors, k_max_side);
        return false;
    }
    // assign may reallocate, so the mesh that points into the old storage is released first.
    release_mesh();
    const size_t count = size_t(rings) * size_t(sectors);
    _vertices.assign(count * 8, 0.0f);
    // Sized for rings x sectors x 6 indices, but only (rings - 1) x (sectors - 1) x 6 are written;
    // for 30 x 30 that is 5046 of 5400.
    _indices.assign(count * 6, 0);
    // The reciprocals are single precision and the angles double, which fixes the poles' rounding.
    const float ring_step = 1.0f / float(rings - 1);
    const float sector_step = 1.0f / float(sectors - 1);
    const double pi = 3.14159265358979323846;
    float* vertex = _vertices.data();
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sectors; ++j, vertex += 8) {
            // theta runs from 0 at the first ring to pi at the last. y = sin(theta - pi/2) =
            // -cos(theta), so it goes from -1 to +1.
            const double theta = pi * double(i) * double(ring_step);
            // The last sector reaches phi = 2pi, the same position as sector 0, but with u = 1
            // instead of 0.
            const double phi = 2.0 * pi * double(j) * double(sector_step);
            const double x = std::cos(phi) * std::sin(theta);
            const double y = std::sin(theta - pi / 2.0);
            const double z = std::sin(phi) * std::sin(theta);
            // The position is scaled by the radius; the normal is the unit direction.
            vertex[0] = float(radius * x);
            vertex[1] = float(radius * y);
            vertex[2] = float(radius * z);
            vertex[3] = float(x);
            vertex[4] = float(y);
            vertex[5] = float(z);
            vertex[6] = float(j) / float(sectors - 1);
            vertex[7] = float(i) / float(rings - 1);
        }
    }
    // The unused tail stays 0: degenerate triangles the count still covers.
    uint16_t* index = _indices.data();
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j + 1 < sectors; ++j) {
            // a is vertex (i, j) and b is the vertex in the same column on the next ring. For
            // sectors = 30 and i = j = 0 this writes 0, 30, 31, 0, 31, 1.
            const uint16_t a = uint16_t(i * sectors + j);
            const uint16_t b = uint16_t((i + 1) * sectors + j);
            const uint16_t triangles[6] = {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)};
            for (uint16_t value : triangles) *index++ = value;
        }
    }
    // For the default 30 x 30 this is 900 vertices and 5400 indices.
    make_mesh(PRIMITIVE_SPHERE, "BUILTIN_sphere", _vertices.data(), int(count), VERTEX_P_N_T, _indices.data(),
              int(count * 6), k_gl_triangles);
    return true;
}

}  // namespace ae
