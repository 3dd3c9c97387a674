/*
 * Turns control points into 256-level tone curves and curve textures. sample_tone_curve sorts the
 * points, scales them to levels and drops repeated x. It then solves the natural spline's second
 * derivatives by forward elimination and back-substitution, and evaluates the spline at every
 * level. parse_curve_file reads four point lists from big-endian data. fill_curve_texels chains
 * each channel curve into the composite curve, writing one RGBA row.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tone_curve.h"

#include <algorithm>

namespace ae {

namespace {

constexpr int kLevels = 256;
constexpr float kInverseLevel = 1.0f / 255.0f;

struct Knot {
    double x;
    double y;
};

// Second derivatives of the natural spline (zero at both ends) from its tridiagonal system.
std::vector<double> second_derivatives(const std::vector<Knot>& knots) {
    const size_t n = knots.size();
    // Rows 0 and n - 1 keep b = 1 and r = 0, so both end derivatives solve to 0. With only two
    // knots every z is 0, and the curve is the straight line between them.
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 0.0), r(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        a[i] = (knots[i].x - knots[i - 1].x) / 6.0;
        b[i] = (knots[i + 1].x - knots[i - 1].x) / 3.0;
        c[i] = (knots[i + 1].x - knots[i].x) / 6.0;
        r[i] = (knots[i + 1].y - knots[i].y) / (knots[i + 1].x - knots[i].x) -
               (knots[i].y - knots[i - 1].y) / (knots[i].x - knots[i - 1].x);
    }
    // Forward elimination removes each row's a[i] term; the loop below then back-substitutes from
    // the last row.
    for (size_t i = 1; i < n; ++i) {
        const double k = a[i] / b[i - 1];
        b[i] -= k * c[i - 1];
        r[i] -= k * r[i - 1];
    }
    std::vector<double> z(n, 0.0);
    for (size_t i = n; i-- > 0;) {
        const double next = i + 1 < n ? z[i + 1] : 0.0;
        z[i] = (r[i] - c[i] * next) / b[i];
    }
    return z;
}

// A level as a texel byte. Levels arrive through a float 1/255 scaling and back, so an exact
// level may land a hair below itself; the small bias keeps truncation from losing a whole step.
int level_byte(double level) { return static_cast<int>(std::clamp(level + 1e-3, 0.0, 255.0)); }

// Reads 16-bit values high byte first, so bytes 0x01 0x02 give 258. _offset never passes _size, so
// the subtraction cannot wrap, and a single trailing byte fails the read.
class BigEndianReader {
public:
    BigEndianReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool read(uint16_t& value) {
        if (_size - _offset < 2) return false;
        value = static_cast<uint16_t>((_data[_offset] << 8) | _data[_offset + 1]);
        _offset += 2;
        return true;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _offset = 0;
};

}  // namespace

std::vector<double> sample_tone_curve(CurvePoints points) {
    // The stable sort keeps equal-x points in their given order, so the duplicate check below
    // keeps the first one.
    std::stable_sort(points.begin(), points.end(), [](const CurvePoint& l, const CurvePoint& r) { return l.x < r.x; });
    std::vector<Knot> knots;
    for (const CurvePoint& point : points) {
        const Knot knot{point.x * 255.0, point.y * 255.0};
        // Two points at one x would make a segment of width 0 and divide by it.
        if (!knots.empty() && knot.x == knots.back().x) continue;
        knots.push_back(knot);
    }
    if (knots.size() < 2) return {};
    const std::vector<double> z = second_derivatives(knots);
    std::vector<double> levels(kLevels);
    // segment only moves forward because x rises with i, so the spline is walked in a single pass.
    size_t segment = 0;
    for (int i = 0; i < kLevels; ++i) {
        const double x = i;
        double y = 0.0;
        // A first point at x 0.2, which is level 51, makes every level from 0 to 51 take its y.
        if (x <= knots.front().x) {
            y = knots.front().y;
        } else if (x >= knots.back().x) {
            y = knots.back().y;
        } else {
            while (x >= knots[segment + 1].x) ++segment;
            const Knot& p0 = knots[segment];
            const Knot& p1 = knots[segment + 1];
            const double h = p1.x - p0.x;
            const double t = (x - p0.x) / h;
            const double s = 1.0 - t;
            // Blends the two knot values linearly and adds the second-derivative terms. Those
            // terms vanish at t = 0 and t = 1, so the curve passes through both knots.
            y = s * p0.y + t * p1.y + h * h / 6.0 * ((s * s * s - s) * z[segment] + (t * t * t - t) * z[segment + 1]);
        }
        // A curve file may place a point above the top level; the output stays a level.
        levels[i] = std::clamp(y, 0.0, 255.0);
    }
    return levels;
}

CurvePoints curve_points_from_levels(const float* values, size_t pair_count) {
    CurvePoints points;
    points.reserve(pair_count);
    // values holds 2 x pair_count floats; the pair (255, 128) becomes (1, about 0.502).
    for (size_t k = 0; k < pair_count; ++k) points.push_back({values[2 * k] * kInverseLevel, values[2 * k + 1] * kInverseLevel});
    return points;
}

bool parse_curve_file(const uint8_t* data, size_t size, std::array<CurvePoints, 4>& curves) {
    if (!data) return false;
    BigEndianReader reader(data, size);
    uint16_t version = 0;
    uint16_t count = 0;
    // A file declaring fewer than four curves fails here. Curves after the fourth are never read.
    if (!reader.read(version) || !reader.read(count) || count < curves.size()) return false;
    std::array<CurvePoints, 4> read;
    for (CurvePoints& curve : read) {
        uint16_t point_count = 0;
        if (!reader.read(point_count)) return false;
        for (uint16_t k = 0; k < point_count; ++k) {
            uint16_t output = 0;
            uint16_t input = 0;
            if (!reader.read(output) || !reader.read(input)) return false;
            // The file stores output before input, so the pair is swapped into (x, y).
            curve.push_back({input * kInverseLevel, output * kInverseLevel});
        }
    }
    curves = std::move(read);
    return true;
}

void fill_curve_texels(const std::vector<double>& composite, const std::vector<double>& red,
                       const std::vector<double>& green, const std::vector<double>& blue,
                       std::array<uint8_t, 1024>& texels) {
    const std::vector<double>* channels[3] = {&red, &green, &blue};
    for (int i = 0; i < kLevels; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            // Each channel's output picks the composite entry. If red(100) is 110.4, the byte is
            // 110, and the texel takes composite[110], truncated the same way.
            const int level = level_byte((*channels[channel])[i]);
            texels[i * 4 + channel] = static_cast<uint8_t>(level_byte(composite[level]));
        }
        texels[i * 4 + 3] = 255;
    }
}

}  // namespace ae
