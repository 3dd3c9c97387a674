/*
 * Keeps an axis-aligned rectangle as a corner plus a width and height, and answers containment,
 * overlap, intersection and union questions about it. All of the tests go through get_max_x and
 * get_max_y, and the equality and zero checks compare floats within k_epsilon instead of exactly.
 * The results are right for rectangles whose width and height are not negative.
 */
#include "engine/rendering/geometry/rect.h"

#include <algorithm>
#include <cmath>

namespace ae {

namespace {
constexpr float k_epsilon = 1e-6f;
bool near_zero(float v) { return std::fabs(v) < k_epsilon; }
}  // namespace

const Rect& Rect::zero() {
    static const Rect s_zero;
    return s_zero;
}

bool Rect::is_zero() const { return near_zero(x) && near_zero(y) && near_zero(width) && near_zero(height); }

// Both edges count, so (0,0,10,10) contains the point (10,10).
bool Rect::contains(float px, float py) const {
    return x <= px && px <= get_max_x() && y <= py && py <= get_max_y();
}

// Only two corners are tested, the origin and the far corner. For non-negative sizes that is
// enough.
bool Rect::contains_rect(float ox, float oy, float ow, float oh) const {
    return contains(ox, oy) && contains(ox + ow, oy + oh);
}

// Measures the offset between the two origins on each axis. Take (0,0,10,10) against (10,0,5,5):
// dx is 10 and not above 10, and -dx is -10 and not above 5. Touching therefore counts.
bool Rect::intersects(float ox, float oy, float ow, float oh) const {
    const float dx = ox - x;
    const float dy = oy - y;
    return dx <= width && -dx <= ow && dy <= height && -dy <= oh;
}

bool Rect::intersection(const Rect& other, Rect* out) const {
    if (!out) return false;
    const float left = std::max(x, other.x);
    const float right = std::min(get_max_x(), other.get_max_x());
    const float bottom = std::max(y, other.y);
    const float top = std::min(get_max_y(), other.get_max_y());
    // Strict comparisons, so a shared edge gives a width of 0 and is reported as no overlap. For
    // example, (0,0,10,10) with (5,5,10,10) gives (5,5,5,5).
    if (right > left && top > bottom) {
        *out = Rect(left, bottom, right - left, top - bottom);
        return true;
    }
    *out = Rect();
    return false;
}

void Rect::unite(const Rect& other, Rect* out) const {
    if (!out) return;
    const float left = std::min(x, other.x);
    const float bottom = std::min(y, other.y);
    *out = Rect(left, bottom, std::max(get_max_x(), other.get_max_x()) - left,
                std::max(get_max_y(), other.get_max_y()) - bottom);
}

// Each value is compared within k_epsilon, not exactly.
bool Rect::operator==(const Rect& other) const {
    return near_zero(x - other.x) && near_zero(y - other.y) && near_zero(width - other.width) &&
           near_zero(height - other.height);
}

}  // namespace ae
