// Running the knead lists on the dense points of one face.
#pragma once

#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_item.h"

namespace ae {

// An operation acts only when its parameter's magnitude exceeds this.
constexpr float kKneadEffectThreshold = 0.03f;

// Three directions taken from the face before any operation moved it, so that the operations that
// step along them do not drift with the points they move: 108 - 110 (nose bridge), 111 - 114 (nose
// wings) and 49 - 54 (nostrils).
struct KneadDeltas {
    static constexpr int kPairs[3][2] = {{108, 110}, {111, 114}, {49, 54}};
    float delta[3][2] = {};

    // `points` holds the face's kKneadPointCount (x, y) pairs.
    static KneadDeltas of(const std::vector<float>& points);
};

// Moves `points` (kKneadPointCount x, y pairs; other sizes are left alone) by the lists, in their
// fixed run order, each item scaled by its parameter's value.
void apply_knead(const KneadLists& lists, const ShapeParams& params, const KneadDeltas& deltas,
                 std::vector<float>& points);

}  // namespace ae
