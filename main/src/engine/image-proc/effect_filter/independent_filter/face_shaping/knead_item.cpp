/*
 * Checks that every dense-mesh index an item's type reads lies in 0..kKneadPointCount-1, the
 * indices each type uses being chosen by the switch; the unused fields are never looked at. For
 * example, a ONE_POINT_ROTATE item with origin 12 and target 495 passes, and with target 496
 * fails.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_item.h"

#include <initializer_list>

namespace ae {

bool knead_item_in_mesh(const KneadItem& item) {
    // False at the first index that is negative or not below the point count; an empty list would
    // pass, but every case passes at least two indices.
    auto inside = [](std::initializer_list<int> indices) {
        for (int index : indices) {
            if (index < 0 || index >= kKneadPointCount) return false;
        }
        return true;
    };
    switch (item.type) {
        case ONE_POINT_STRETCH:
        case ONE_POINT_ROTATE:
            return inside({item.origin_index, item.target_index});
        case ONE_POINT_STRETCH_DISTANCE:
        case ONE_POINT_STRETCH_CENTER:
            return inside({item.origin_index, item.distance_origin, item.distance_target});
        case TWO_POINT_SYMMETRIC_STRETCH_DISTANCE:
            return inside({item.origin_index, item.target_index, item.distance_origin, item.distance_target});
        case LINE_STRETCH:
            return inside({item.origin_index, item.distance_origin, item.distance_target, item.line_right,
                           item.line_left, item.line_max});
        // A type code outside the six kinds is treated like an out-of-mesh point, so the item is
        // refused.
        default:
            return false;
    }
}

}  // namespace ae
