// One point operation of a face knead configuration, and the names a configuration gives the
// operation kinds and the shape parameters that scale them.
#pragma once

#include <array>
#include <vector>

namespace ae {

// Codes are the list slots; the order of this enumeration is not the order the lists run in
// (kKneadRunOrder).
enum KneadType : int {
    ONE_POINT_STRETCH = 0,
    ONE_POINT_ROTATE = 1,
    ONE_POINT_STRETCH_DISTANCE = 2,
    TWO_POINT_SYMMETRIC_STRETCH_DISTANCE = 3,
    ONE_POINT_STRETCH_CENTER = 4,
    LINE_STRETCH = 5,
};

constexpr int kKneadTypeCount = 6;
constexpr const char* kKneadTypeNames[kKneadTypeCount] = {
    "one_point_stretch",
    "one_point_rotate",
    "one_point_stretch_distance",
    "two_point_symmetric_stretch_distance",
    "one_point_stretch_center",
    "line_stretch",
};

// Stretches first, then the rotation, then the line stretch, each reading what the earlier left.
constexpr KneadType kKneadRunOrder[kKneadTypeCount] = {
    ONE_POINT_STRETCH, ONE_POINT_STRETCH_DISTANCE, TWO_POINT_SYMMETRIC_STRETCH_DISTANCE,
    ONE_POINT_STRETCH_CENTER, ONE_POINT_ROTATE, LINE_STRETCH,
};

// The shape parameters, by index; a configuration names them in "knead_name".
constexpr int kShapeParamCount = 16;
constexpr const char* kShapeParamNames[kShapeParamCount] = {
    "eyeScale",      "faceThin",       "chinHeight",       "faceWidth",        "jawEdgeWidth",     "eyeDistance",
    "eyeAngle",      "eyebrowDistance", "mouthWidth",      "faceLength",       "upperCountHeight", "middleCountHeight",
    "lowerCountHeight", "noseWidth",   "noseLength",       "cheekboneWidth",
};
using ShapeParams = std::array<float, kShapeParamCount>;

// The dense face mesh the operations address.
constexpr int kKneadPointCount = 496;

struct KneadItem {
    int origin_index = 0;
    int target_index = 0;
    int distance_origin = 0;
    int distance_target = 0;
    int line_right = 0;
    int line_left = 0;
    int line_max = 0;
    int type = ONE_POINT_STRETCH;
    int param_index = 0;
    float ratio = 0.0f;
};

// Whether every point the item's operation reads lies in the dense mesh; the fields its type does not
// use are never read and may hold anything.
bool knead_item_in_mesh(const KneadItem& item);

// One list per KneadType code, items in file order.
using KneadLists = std::array<std::vector<KneadItem>, kKneadTypeCount>;

}  // namespace ae
