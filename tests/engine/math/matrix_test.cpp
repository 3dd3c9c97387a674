/*
 * Checks Matrix4 and Matrix3. Their element constructors take values row by row but keep them
 * column by column in the public float array m, and that array is the whole object. All forms of
 * +, -, * with a scalar or a matrix, in place, into a destination or static, work element by
 * element. multiply(Vector4) is the only true matrix-vector product here. stored() exposes the raw
 * layout, so every expectation is written in storage order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"

namespace {

using ae::Matrix3;
using ae::Matrix4;
using ae::Vector4;

// This copies M::N floats from m in storage order, so a column-major layout shows up as transposed
// reading.
template <typename M>
std::vector<float> stored(const M& matrix) {
    return std::vector<float>(matrix.m, matrix.m + M::N);
}

// 1 ... 16 given row by row.
const Matrix4 k_counting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

TEST(MatrixTest, ArgumentsAreRowsAndStorageIsColumns) {
    // The first four stored floats are column 0 (1, 5, 9, 13), not row 0.
    EXPECT_EQ(stored(k_counting),
              (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    EXPECT_EQ(stored(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)), (std::vector<float>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    // The floats are the whole object, so GL can read them through a pointer to the matrix.
    EXPECT_EQ(sizeof(Matrix4), 16 * sizeof(float));
    EXPECT_EQ(sizeof(Matrix3), 9 * sizeof(float));
    // m starts at the object's own address, with no header in front.
    EXPECT_EQ(static_cast<const void*>(&k_counting), static_cast<const void*>(k_counting.m));
}

TEST(MatrixTest, IdentityAndCopies) {
    // The default constructor gives the identity, unlike the vectors, which start at zero.
    EXPECT_EQ(stored(Matrix4()), stored(Matrix4::IDENTITY));
    EXPECT_EQ(stored(Matrix3()), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    const float raw[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(stored(Matrix4(raw)), std::vector<float>(raw, raw + 16)) << "pointer form copies storage order";
    Matrix4 m = k_counting;
    m.setIdentity();
    EXPECT_EQ(stored(m), stored(Matrix4::IDENTITY));
    // set copies a whole matrix back over the identity.
    m.set(k_counting);
    EXPECT_EQ(stored(m), stored(k_counting));
}

// The elements repeat 2, 3, 4 from m[0] on, so no element is zero and a difference or product
// differs from its scalar forms.
Matrix4 varied() {
    Matrix4 b;
    for (int i = 0; i < 16; ++i) b.m[i] = static_cast<float>(i % 3 + 2);
    return b;
}

TEST(MatrixTest, ElementWiseOperationsInEveryForm) {
    const Matrix4 a = k_counting;
    const Matrix4 b = varied();
    // In-place forms start from a copy of a and take b as their operand.
    auto in_place = [&](void (*apply)(Matrix4&, const Matrix4&)) {
        Matrix4 r = a;
        apply(r, b);
        return r;
    };
    // Destination forms write into a default matrix, which is the identity. Every element has to
    // be overwritten for its case to match.
    auto into = [&](void (*apply)(const Matrix4&, const Matrix4&, Matrix4*)) {
        Matrix4 r;
        apply(a, b, &r);
        return r;
    };
    struct Case {
        const char* what;
        Matrix4 actual;
        float (*expected)(float a, float b);
    };
    // Each expected function takes a's and b's element at the same index. The scalar cases ignore
    // b's.
    const auto plus_one = [](float x, float) { return x + 1; };
    const auto times_three = [](float x, float) { return x * 3; };
    const auto sum = [](float x, float y) { return x + y; };
    const auto difference = [](float x, float y) { return x - y; };
    const auto product = [](float x, float y) { return x * y; };
    // Every result is computed once while the table is built, then compared element by element
    // with a float tolerance.
    const Case cases[] = {
        {"+ s", a + 1.0f, plus_one},
        {"add(s)", in_place([](Matrix4& r, const Matrix4&) { r.add(1.0f); }), plus_one},
        {"+= s", in_place([](Matrix4& r, const Matrix4&) { r += 1.0f; }), plus_one},
        {"add(s, dst)", into([](const Matrix4& x, const Matrix4&, Matrix4* d) { x.add(1.0f, d); }), plus_one},
        {"- s", a - 1.0f, [](float x, float) { return x - 1; }},
        {"-= s", in_place([](Matrix4& r, const Matrix4&) { r -= 1.0f; }), [](float x, float) { return x - 1; }},
        {"* s", a * 3.0f, times_three},
        {"multiply(s)", in_place([](Matrix4& r, const Matrix4&) { r.multiply(3.0f); }), times_three},
        {"*= s", in_place([](Matrix4& r, const Matrix4&) { r *= 3.0f; }), times_three},
        {"multiply(s, dst)", into([](const Matrix4& x, const Matrix4&, Matrix4* d) { x.multiply(3.0f, d); }), times_three},
        {"static multiply(m, s, dst)", into([](const Matrix4& x, const Matrix4&, Matrix4* d) { Matrix4::multiply(x, 3.0f, d); }), times_three},
        {"+ m", a + b, sum},
        {"add(m)", in_place([](Matrix4& r, const Matrix4& o) { r.add(o); }), sum},
        {"+= m", in_place([](Matrix4& r, const Matrix4& o) { r += o; }), sum},
        {"static add", into([](const Matrix4& x, const Matrix4& y, Matrix4* d) { Matrix4::add(x, y, d); }), sum},
        {"- m", a - b, difference},
        {"subtract(m)", in_place([](Matrix4& r, const Matrix4& o) { r.subtract(o); }), difference},
        {"-= m", in_place([](Matrix4& r, const Matrix4& o) { r -= o; }), difference},
        {"static subtract", into([](const Matrix4& x, const Matrix4& y, Matrix4* d) { Matrix4::subtract(x, y, d); }), difference},
        {"* m", a * b, product},
        {"multiply(m)", in_place([](Matrix4& r, const Matrix4& o) { r.multiply(o); }), product},
        {"*= m", in_place([](Matrix4& r, const Matrix4& o) { r *= o; }), product},
        {"static multiply", into([](const Matrix4& x, const Matrix4& y, Matrix4* d) { Matrix4::multiply(x, y, d); }), product},
        {"getNegated", a.getNegated(), [](float x, float) { return -x; }},
        {"unary -", -a, [](float x, float) { return -x; }},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(c.actual.m[i], c.expected(a.m[i], b.m[i])) << c.what << " [" << i << "]";
        }
    }
}

TEST(MatrixTest, ProductOfMatricesKeepsOnlyWhatTheIdentityHasOnItsDiagonal) {
    // Matrix * matrix multiplies element by element, so the identity keeps only k_counting's
    // diagonal: 1, 6, 11 and 16.
    const Matrix4 product = Matrix4::IDENTITY * k_counting;
    EXPECT_EQ(stored(product), (std::vector<float>{1, 0, 0, 0, 0, 6, 0, 0, 0, 0, 11, 0, 0, 0, 0, 16}));
    const Matrix3 product3 = Matrix3::IDENTITY * Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(stored(product3), (std::vector<float>{1, 0, 0, 0, 5, 0, 0, 0, 9}));
}

TEST(MatrixTest, TransposeAndNegate) {
    Matrix4 t = k_counting;
    t.transpose();
    // Transposing the column-stored counting matrix leaves its rows in storage, that is 1 to 16 in
    // order.
    EXPECT_EQ(stored(t), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(stored(k_counting.getTransposed()), stored(t));
    EXPECT_EQ(stored(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9).getTransposed()), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    Matrix3 n;
    n.negate();
    // Negating the identity flips the sign of every element, zeros included. A zero becomes -0,
    // which 0 - x would not give, since 0 - 0 is +0.
    EXPECT_TRUE(std::signbit(n.m[1])) << "a zero element becomes -0";
    EXPECT_EQ(n.m[0], -1.0f);
}

TEST(MatrixTest, MatrixTimesColumnVector) {
    struct Case {
        Vector4 v;
        Vector4 expected;
    };
    // Each result is the rows of k_counting dotted with v. For (1, -1, 2, 0.5), row one gives 1 -
    // 2 + 6 + 2 = 7 and row two gives 5 - 6 + 14 + 4 = 17.
    const Case cases[] = {
        {Vector4(1, 0, 0, 0), Vector4(1, 5, 9, 13)},
        {Vector4(0, 0, 0, 1), Vector4(4, 8, 12, 16)},
        {Vector4(1, 1, 1, 1), Vector4(10, 26, 42, 58)},
        {Vector4(1, -1, 2, 0.5f), Vector4(7, 17, 27, 37)},
    };
    for (const Case& c : cases) {
        const Vector4 r = k_counting.multiply(c.v);
        EXPECT_EQ(std::vector<float>({r.x, r.y, r.z, r.w}),
                  std::vector<float>({c.expected.x, c.expected.y, c.expected.z, c.expected.w}));
    }
}

TEST(MatrixTest, VectorsOfThreeAndFourStartAtZero) {
    const ae::Vector3 v3;
    const Vector4 v4;
    EXPECT_EQ(std::vector<float>({v3.x, v3.y, v3.z, v4.x, v4.y, v4.z, v4.w}), std::vector<float>(7, 0.0f));
}

}  // namespace
