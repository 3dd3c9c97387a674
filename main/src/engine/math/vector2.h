// A two-float vector with the geometry helpers the filters use (angles, smoothing, ordering).
#pragma once

namespace ae {

class Vector2 {
public:
    Vector2() = default;
    Vector2(float x, float y) : x(x), y(y) {}
    explicit Vector2(const float* p) : x(p[0]), y(p[1]) {}
    // The vector from p1 to p2.
    Vector2(const Vector2& p1, const Vector2& p2) : x(p2.x - p1.x), y(p2.y - p1.y) {}
    Vector2(const Vector2&) = default;
    Vector2& operator=(const Vector2&) = default;

    void set(float new_x, float new_y) { x = new_x, y = new_y; }
    void set(const Vector2& v) { *this = v; }
    void set(const Vector2& p1, const Vector2& p2) { *this = Vector2(p1, p2); }
    void setZero() { x = y = 0.0f; }

    bool isZero() const;
    bool isOne() const;

    // The unsigned angle between a and b, in [0, pi].
    static float angle(const Vector2& a, const Vector2& b);
    static float dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    float dot(const Vector2& v) const { return dot(*this, v); }

    void add(const Vector2& v) { x += v.x, y += v.y; }
    void subtract(const Vector2& v) { x -= v.x, y -= v.y; }
    void scale(float s) { x *= s, y *= s; }
    void scale(const Vector2& v) { x *= v.x, y *= v.y; }
    void negate() { x = -x, y = -y; }
    // Leaves vectors of unit length and vectors too short to divide by unchanged.
    void normalize();

    float distance(const Vector2& v) const;
    float distanceSquared(const Vector2& v) const;
    float lengthSquared() const { return x * x + y * y; }
    Vector2 getCenter(const Vector2& v) const { return Vector2((x + v.x) * 0.5f, (y + v.y) * 0.5f); }
    // Moves toward target by elapsed / (elapsed + response); nothing when elapsed is not positive.
    void smooth(const Vector2& target, float elapsed, float response);

    Vector2& operator+=(const Vector2& v) { return add(v), *this; }
    Vector2& operator-=(const Vector2& v) { return subtract(v), *this; }
    Vector2& operator*=(float s) { return scale(s), *this; }
    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    // Ordered by x, then by y.
    bool operator<(const Vector2& v) const { return x == v.x ? y < v.y : x < v.x; }
    bool operator>(const Vector2& v) const { return x == v.x ? y > v.y : x > v.x; }
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }

    float x = 0.0f;
    float y = 0.0f;
};

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace ae
