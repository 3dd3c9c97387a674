// A screen-space rectangle: the minimum corner (x, y) and a size. Widgets test touch points against
// it. Width and height may be negative; nothing here normalises them.
#pragma once

namespace ae {

class Rect {
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rect() = default;
    Rect(float w, float h) : width(w), height(h) {}
    Rect(float x_value, float y_value, float w, float h) : x(x_value), y(y_value), width(w), height(h) {}

    static const Rect& zero();

    bool is_zero() const;
    void set_origin(float x_value, float y_value) {
        x = x_value;
        y = y_value;
    }
    float get_min_x() const { return x; }
    float get_min_y() const { return y; }
    float get_max_x() const { return x + width; }
    float get_max_y() const { return y + height; }

    // Edges included.
    bool contains(float px, float py) const;
    bool contains_rect(float ox, float oy, float ow, float oh) const;
    bool contains_rect(const Rect& other) const { return contains_rect(other.x, other.y, other.width, other.height); }
    // Rectangles that only touch intersect.
    bool intersects(float ox, float oy, float ow, float oh) const;
    bool intersects(const Rect& other) const { return intersects(other.x, other.y, other.width, other.height); }
    // The overlap into `out`; false, with `out` zeroed, when it has no area (touching rectangles
    // included). False at once for a null `out`.
    bool intersection(const Rect& other, Rect* out) const;
    // The smallest rectangle holding both into `out`; nothing for a null `out`.
    void unite(const Rect& other, Rect* out) const;

    // Within 1e-6 on each value.
    bool operator==(const Rect& other) const;
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

}  // namespace ae
