// Where a pixel lies against a landmark mesh drawn over a frame: well inside a triangle, well
// outside all of them, or too near an edge to say (a pixel of margin either way), with the
// mesh's texture coordinate interpolated at the pixel when it is inside.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace ae::test {

struct MeshCoverage {
    enum Side { inside, outside, edge };
    Side side = outside;
    float u = 0.0f;
    float v = 0.0f;
};

// `points` are x,y fractions of a width x height frame; (px, py) is in pixels.
inline MeshCoverage locate_in_mesh(float px, float py, int width, int height, const std::vector<float>& points,
                                   const std::vector<int>& indices, const std::vector<float>& tex_coords) {
    MeshCoverage result;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = points[indices[t + k] * 2] * width;
            y[k] = points[indices[t + k] * 2 + 1] * height;
        }
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::abs(area) < 1e-6f) continue;
        float least = 1e9f;
        float weight[3];
        for (int k = 0; k < 3; ++k) {
            const int n = (k + 1) % 3;
            const float cross = (x[n] - x[k]) * (py - y[k]) - (y[n] - y[k]) * (px - x[k]);
            least = std::min(least, (area > 0 ? cross : -cross) / std::hypot(x[n] - x[k], y[n] - y[k]));
            weight[(k + 2) % 3] = cross / area;  // the vertex opposite this edge
        }
        if (least > 1.0f) {
            result.side = MeshCoverage::inside;
            for (int k = 0; k < 3; ++k) {
                result.u += weight[k] * tex_coords[indices[t + k] * 2];
                result.v += weight[k] * tex_coords[indices[t + k] * 2 + 1];
            }
            return result;
        }
        if (least > -1.0f) result.side = MeshCoverage::edge;
    }
    return result;
}

}  // namespace ae::test
