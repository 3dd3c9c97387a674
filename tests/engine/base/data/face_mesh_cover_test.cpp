// The face mesh is what the beauty pass redraws the whole frame through: a gap in it leaves a hole
// in the frame, an overlap draws a pixel twice from two places. The mesh is drawn only at the points
// the store gives for a tracked face, so that is where it is checked, as a tiling of the region inside
// its far ring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/data/landmark.h"
#include "engine/base/data/landmark_utils.h"
#include "support/synthetic_face.h"

namespace {

using ae::LandMark;
using ae::LandmarkUtils;
using ae::test::SyntheticFaces;
using ae::test::SyntheticFaceSpec;

struct Point {
    double x, y;
};

// The far ring in its order round the face; the mesh's boundary.
constexpr int kFarRingFirst = 480;
constexpr int kFarRingLast = 495;

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

class MeshAt {
public:
    explicit MeshAt(const std::vector<float>& xy) {
        for (size_t i = 0; i + 1 < xy.size(); i += 2) _points.push_back({xy[i], xy[i + 1]});
        std::vector<uint16_t> indices;
        LandmarkUtils::get_face_mesh_indices_u16(indices);
        for (size_t t = 0; t + 2 < indices.size(); t += 3) _triangles.push_back({indices[t], indices[t + 1], indices[t + 2]});
    }

    size_t triangle_count() const { return _triangles.size(); }
    std::string name(size_t t) const {
        return "(" + std::to_string(_triangles[t][0]) + ", " + std::to_string(_triangles[t][1]) + ", " +
               std::to_string(_triangles[t][2]) + ")";
    }

    double signed_area(size_t t) const {
        return 0.5 * cross(at(t, 0), at(t, 1), at(t, 2));
    }

    double ring_area() const {
        double twice = 0.0;
        for (int i = kFarRingFirst; i <= kFarRingLast; ++i) {
            const Point a = _points[i], b = _points[i == kFarRingLast ? kFarRingFirst : i + 1];
            twice += a.x * b.y - b.x * a.y;
        }
        return 0.5 * std::fabs(twice);
    }

    // Triangles that hold p, counting p on an edge within `slack` of the triangle's size; a negative
    // slack counts only triangles that hold p well inside.
    int holders(Point p, double slack) const {
        int count = 0;
        for (size_t t = 0; t < _triangles.size(); ++t) {
            const double area = cross(at(t, 0), at(t, 1), at(t, 2));
            const double tolerance = slack * std::fabs(area);
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                inside = cross(at(t, k), at(t, (k + 1) % 3), p) * (area > 0 ? 1.0 : -1.0) >= -tolerance;
            }
            count += inside ? 1 : 0;
        }
        return count;
    }

    // Whether the two triangles share inner points: an edge of one with the other wholly on its far
    // side (or on it) separates them.
    bool overlap(size_t s, size_t t) const { return !separated(s, t) && !separated(t, s); }

private:
    Point at(size_t t, int corner) const { return _points[_triangles[t][corner]]; }

    bool separated(size_t s, size_t t) const {
        const double scale = std::fabs(cross(at(s, 0), at(s, 1), at(s, 2))) + std::fabs(cross(at(t, 0), at(t, 1), at(t, 2)));
        for (int k = 0; k < 3; ++k) {
            const Point a = at(s, k), b = at(s, (k + 1) % 3);
            const double own = cross(a, b, at(s, (k + 2) % 3));
            bool all_beyond = true;
            for (int c = 0; c < 3 && all_beyond; ++c) all_beyond = cross(a, b, at(t, c)) * own <= 1e-9 * scale * std::fabs(own);
            if (all_beyond) return true;
        }
        return false;
    }

    std::vector<Point> _points;
    std::vector<std::vector<int>> _triangles;
};

// A tiling: every triangle turns the same way and is not flat, no two share inner points, and
// together they fill exactly the area inside the far ring.
void expect_tiling(const MeshAt& mesh, const std::string& what) {
    double total = 0.0;
    const double sign = mesh.signed_area(0) > 0 ? 1.0 : -1.0;
    for (size_t t = 0; t < mesh.triangle_count(); ++t) {
        EXPECT_GT(mesh.signed_area(t) * sign, 0.0) << what << ": triangle " << mesh.name(t) << " is folded over or flat";
        total += std::fabs(mesh.signed_area(t));
    }
    int overlaps = 0;
    for (size_t s = 0; s < mesh.triangle_count(); ++s) {
        for (size_t t = s + 1; t < mesh.triangle_count(); ++t) {
            if (mesh.overlap(s, t) && ++overlaps <= 5) ADD_FAILURE() << what << ": triangles " << mesh.name(s) << " and " << mesh.name(t) << " overlap";
        }
    }
    EXPECT_EQ(overlaps, 0) << what;
    EXPECT_NEAR(total, mesh.ring_area(), 1e-6 * mesh.ring_area()) << what;
}

// Every cell centre of a grid over the rectangle lies in exactly one triangle.
void expect_grid_covered(const MeshAt& mesh, Point low, Point high, int columns, int rows, const std::string& what) {
    int misses = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Point p{low.x + (column + 0.5) * (high.x - low.x) / columns, low.y + (row + 0.5) * (high.y - low.y) / rows};
            const int touching = mesh.holders(p, 1e-9), within = mesh.holders(p, -1e-9);
            if ((touching == 0 || within > 1) && ++misses <= 5) {
                ADD_FAILURE() << what << ": (" << p.x << ", " << p.y << ") lies in " << touching << " triangles";
            }
        }
    }
    EXPECT_EQ(misses, 0) << what;
}

// The frame is covered whole, corners included, for faces large and small, off centre, and turned
// as far as the store reads a pose (yaw to 30 and pitch to 20 degrees either way), which moves the
// rings against each other.
TEST(FaceMeshCoverTest, TrackedFacesCoverTheWholeFrame) {
    const int width = 480, height = 640;
    const struct {
        const char* name;
        SyntheticFaceSpec spec;
    } cases[] = {
        {"centred", {240.0f, 320.0f, 300.0f, 1}},
        {"small in a corner", {60.0f, 560.0f, 60.0f, 1}},
        {"filling the frame", {240.0f, 320.0f, 700.0f, 1}},
        {"turned right", {240.0f, 320.0f, 300.0f, 1, 28.0f, 0.0f, 0.0f}},
        {"turned left and down", {240.0f, 320.0f, 300.0f, 1, -28.0f, -18.0f, 0.0f}},
        {"turned right and up", {240.0f, 320.0f, 300.0f, 1, 25.0f, 18.0f, 0.0f}},
        {"down", {240.0f, 320.0f, 300.0f, 1, 0.0f, -19.0f, 0.0f}},
        {"up a little", {240.0f, 320.0f, 300.0f, 1, 3.0f, 4.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SyntheticFaces faces(width, height);
        ASSERT_TRUE(faces.add_face(c.spec)) << c.name;
        LandMark& store = *LandMark::get_instance();
        faces.feed(store, 1);
        std::vector<float> dense;
        ASSERT_TRUE(store.get_dense_face_points(dense, 0)) << c.name;
        const MeshAt mesh(dense);
        ASSERT_EQ(mesh.triangle_count(), 460u);
        expect_tiling(mesh, c.name);
        expect_grid_covered(mesh, {0.0, 0.0}, {1.0, 1.0}, 48, 64, c.name);
    }
}

}  // namespace
