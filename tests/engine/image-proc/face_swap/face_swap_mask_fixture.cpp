/*
 * Builds the face swap mask image from the engine's standard face. It reads the face's points and
 * triangles from LandMark, takes the outline to be the edges that appear in exactly one triangle,
 * and tests each pixel centre against every triangle. A pixel inside the face gets red equal to
 * its distance to the nearest outline edge divided by kMaskFade, capped at 1 and scaled to 255.
 * Alpha is 255 everywhere, and green and blue stay 0. write_face_swap_mask encodes that image as a
 * PNG with lodepng.
 */
#include "face_swap_mask.h"

#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/base/data/landmark.h"

namespace ae::test {

namespace {

struct Point {
    float x, y;
};

float cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// A point on an edge or a vertex counts as inside. It is rejected only when the three signed areas
// have mixed signs, so either winding order works.
bool in_triangle(Point p, Point a, Point b, Point c) {
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

float distance_to_segment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length_squared = dx * dx + dy * dy;
    // Projects p onto the segment's line. A zero-length segment uses t = 0, which gives the
    // distance to a.
    float t = length_squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length_squared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

std::vector<uint8_t> draw_face_swap_mask() {
    std::vector<float> coordinates;
    std::vector<int> triangles;
    LandMark::get_instance()->get_standard_face_points(coordinates);
    LandMark::get_instance()->get_standard_face_triangles(triangles);
    std::vector<Point> points;
    for (size_t i = 0; i + 1 < coordinates.size(); i += 2) points.push_back({coordinates[i], coordinates[i + 1]});
    // The outline is made of the edges that only one triangle has.
    std::map<std::pair<int, int>, int> edge_uses;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const int a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            ++edge_uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    // Every byte starts at 0, so pixels outside the face keep red 0 and only get their alpha set
    // below.
    std::vector<uint8_t> pixels(static_cast<size_t>(kMaskSize) * kMaskSize * 4, 0);
    for (int row = 0; row < kMaskSize; ++row) {
        for (int column = 0; column < kMaskSize; ++column) {
            // The standard face has y up; the file's first row is its top.
            const Point p{(column + 0.5f) / kMaskSize, 1.0f - (row + 0.5f) / kMaskSize};
            bool inside = false;
            for (size_t t = 0; t + 2 < triangles.size() && !inside; t += 3) {
                inside = in_triangle(p, points[triangles[t]], points[triangles[t + 1]], points[triangles[t + 2]]);
            }
            uint8_t* out = &pixels[(static_cast<size_t>(row) * kMaskSize + column) * 4];
            out[3] = 255;
            if (!inside) continue;
            // Starting at 1 caps the search. With kMaskFade 0.1, any distance of 0.1 or more
            // already gives 255. For example, a pixel 0.05 from the nearest outline edge gets
            // lround(255 * 0.5) = 128.
            float nearest = 1.0f;
            for (const auto& [edge, uses] : edge_uses) {
                if (uses == 1) nearest = std::min(nearest, distance_to_segment(p, points[edge.first], points[edge.second]));
            }
            out[0] = static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, nearest / kMaskFade)));
        }
    }
    return pixels;
}

void write_face_swap_mask(const std::string& folder) {
    const std::filesystem::path directory = std::filesystem::path(folder) / "res" / "texture";
    std::filesystem::create_directories(directory);
    lodepng::encode((directory / "faceswap_mask.png").string(), draw_face_swap_mask(), kMaskSize, kMaskSize);
}

}  // namespace ae::test
