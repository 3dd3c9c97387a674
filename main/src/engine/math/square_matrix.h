// The element-wise arithmetic shared by Matrix3 and Matrix4. Elements are stored column after
// column (row r, column c at index c * n + r) and are the object's only content, so a matrix is
// handed to GL as a pointer to its floats without transposition. The product of two matrices here
// is element by element, not the matrix product.
#pragma once

namespace ae {

template <typename M, int n>
class SquareMatrix {
public:
    static constexpr int N = n * n;

    void set(const float* values) {
        for (int i = 0; i < N; ++i) m[i] = values[i];
    }
    void set(const M& other) { set(other.m); }
    void setIdentity() {
        for (int i = 0; i < N; ++i) m[i] = (i % (n + 1) == 0) ? 1.0f : 0.0f;
    }

    void negate() {
        for (float& value : m) value = -value;
    }
    M getNegated() const { return _with([](M& r) { r.negate(); }); }
    M operator-() const { return getNegated(); }

    void transpose() {
        for (int c = 0; c < n; ++c) {
            for (int r = c + 1; r < n; ++r) {
                const float value = m[c * n + r];
                m[c * n + r] = m[r * n + c];
                m[r * n + c] = value;
            }
        }
    }
    M getTransposed() const { return _with([](M& r) { r.transpose(); }); }

    void add(float s) {
        for (float& value : m) value += s;
    }
    void add(float s, M* dst) const { *dst = *this + s; }
    M& operator+=(float s) { return add(s), _self(); }
    M operator+(float s) const { return _with([s](M& r) { r.add(s); }); }
    M& operator-=(float s) { return add(-s), _self(); }
    M operator-(float s) const { return _with([s](M& r) { r.add(-s); }); }

    void multiply(float s) {
        for (float& value : m) value *= s;
    }
    void multiply(float s, M* dst) const { *dst = *this * s; }
    static void multiply(const M& a, float s, M* dst) { *dst = a * s; }
    M& operator*=(float s) { return multiply(s), _self(); }
    M operator*(float s) const { return _with([s](M& r) { r.multiply(s); }); }

    void add(const M& o) {
        for (int i = 0; i < N; ++i) m[i] += o.m[i];
    }
    static void add(const M& a, const M& b, M* dst) { *dst = a + b; }
    M& operator+=(const M& o) { return add(o), _self(); }
    M operator+(const M& o) const { return _with([&o](M& r) { r.add(o); }); }

    void subtract(const M& o) {
        for (int i = 0; i < N; ++i) m[i] -= o.m[i];
    }
    static void subtract(const M& a, const M& b, M* dst) { *dst = a - b; }
    M& operator-=(const M& o) { return subtract(o), _self(); }
    M operator-(const M& o) const { return _with([&o](M& r) { r.subtract(o); }); }

    void multiply(const M& o) {
        for (int i = 0; i < N; ++i) m[i] *= o.m[i];
    }
    static void multiply(const M& a, const M& b, M* dst) { *dst = a * b; }
    M& operator*=(const M& o) { return multiply(o), _self(); }
    M operator*(const M& o) const { return _with([&o](M& r) { r.multiply(o); }); }

    float m[N];

protected:
    // Arguments given row by row (m11, m12, ...) land column after column.
    void _set_rows(const float (&rows)[N]) {
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) m[c * n + r] = rows[r * n + c];
        }
    }

private:
    M& _self() { return static_cast<M&>(*this); }
    template <typename F>
    M _with(F change) const {
        M result(static_cast<const M&>(*this));
        change(result);
        return result;
    }
};

}  // namespace ae
