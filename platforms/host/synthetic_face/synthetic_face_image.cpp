// Painting the frame of the synthetic faces: each feature is the polygon of its landmark ring, so
// every landmark of a role lies on its feature's colour. Rings are widened by a pixel and a half,
// so that a landmark on a ring's edge still finds its feature in the pixel under it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "synthetic_face/synthetic_face.h"

namespace ae::synthetic {
namespace {

struct Point {
    float x;
    float y;
};
using Ring = std::vector<Point>;

constexpr float kEdgeMargin = 1.5f;
// The tracker's contour stops at the temples; the head is closed over the brows by a half ellipse
// this high (in face sizes), so that brows, the point between them and the forehead lie on skin.
constexpr float kForeheadHeight = 0.25f;
constexpr int kForeheadSteps = 16;
// The pupil's radius as a part of half the eye's opening: small enough that the eye's own
// landmarks, on its rim, stay on the white.
constexpr float kPupilPart = 0.6f;

// Landmark rings in the order the face model lays them out.
constexpr int kContour[] = {0, 72, 1, 73, 2, 74, 3, 75, 4, 76, 5, 77, 6, 78, 7, 79, 8, 80, 9, 81, 10, 82, 11, 83, 12};
constexpr int kEyes[2][16] = {{17, 91, 16, 90, 15, 89, 14, 88, 13, 95, 20, 94, 19, 93, 18, 92},
                              {30, 98, 31, 99, 32, 100, 33, 101, 34, 102, 35, 103, 36, 104, 37, 105}};
constexpr int kBrows[2][10] = {{22, 84, 23, 24, 25, 85, 26, 27, 28, 29}, {43, 87, 42, 41, 40, 86, 39, 46, 45, 44}};
constexpr int kOuterLips[] = {58, 116, 59, 117, 60, 118, 61, 119, 62, 120, 63, 121, 64, 122, 65, 123};

template <size_t N>
Ring ring_of(const std::vector<FacePoint3>& landmarks, const int (&indices)[N]) {
    Ring ring;
    for (int i : indices) ring.push_back({landmarks[i].x, landmarks[i].y});
    return ring;
}

// Even-odd rule: the pixel centre is inside when a ray to the right crosses the ring an odd number
// of times.
bool inside(const Ring& ring, Point p) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point a = ring[i], b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

float squared_distance_to_segment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    const float t = length > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

bool covers(const Ring& ring, Point p) {
    if (inside(ring, p)) return true;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        if (squared_distance_to_segment(p, ring[j], ring[i]) <= kEdgeMargin * kEdgeMargin) return true;
    }
    return false;
}

struct Disc {
    Point centre;
    float radius;
};

// One face's features, front to back: the first that covers a pixel gives its colour.
struct PaintedFace {
    Ring head;
    Ring brows[2];
    Ring eyes[2];
    Disc pupils[2];
    Ring lips;
    Rgba skin;

    std::optional<Rgba> colour_at(Point p) const {
        if (covers(lips, p)) return synthetic_colours::lips_of(skin);
        for (const Disc& pupil : pupils) {
            const float dx = p.x - pupil.centre.x, dy = p.y - pupil.centre.y;
            if (dx * dx + dy * dy <= pupil.radius * pupil.radius) return synthetic_colours::kPupil;
        }
        for (const Ring& eye : eyes) {
            if (covers(eye, p)) return synthetic_colours::kEyeWhite;
        }
        for (const Ring& brow : brows) {
            if (covers(brow, p)) return synthetic_colours::kBrow;
        }
        if (covers(head, p)) return skin;
        return std::nullopt;
    }
};

Disc pupil_of(const Ring& eye) {
    Point centre{0.0f, 0.0f};
    float low = eye.front().y, high = eye.front().y;
    for (const Point& p : eye) {
        centre.x += p.x / static_cast<float>(eye.size());
        centre.y += p.y / static_cast<float>(eye.size());
        low = std::min(low, p.y), high = std::max(high, p.y);
    }
    return {centre, kPupilPart * 0.5f * (high - low)};
}

PaintedFace paint_plan(const std::vector<FacePoint3>& landmarks, const SyntheticFaceSpec& spec) {
    PaintedFace face;
    face.head = ring_of(landmarks, kContour);
    // The forehead: from the contour's last point over the top back to its first.
    const Point first = face.head.front(), last = face.head.back();
    const Point middle{0.5f * (first.x + last.x), 0.5f * (first.y + last.y)};
    const float pi = std::acos(-1.0f);
    for (int step = 1; step < kForeheadSteps; ++step) {
        const float t = pi * static_cast<float>(step) / kForeheadSteps;
        face.head.push_back({middle.x + std::cos(t) * (last.x - middle.x),
                             middle.y + std::cos(t) * (last.y - middle.y) +
                                 up_sign(spec.up) * std::sin(t) * kForeheadHeight * spec.size});
    }
    for (int side = 0; side < 2; ++side) {
        face.brows[side] = ring_of(landmarks, kBrows[side]);
        face.eyes[side] = ring_of(landmarks, kEyes[side]);
        face.pupils[side] = pupil_of(face.eyes[side]);
    }
    face.lips = ring_of(landmarks, kOuterLips);
    face.skin = spec.skin;
    return face;
}

uint8_t channel(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

Rgba background_at(const SyntheticImageStyle& style, int column, int row, int width, int height) {
    if (!style.background_end) return style.background;
    const Rgba a = style.background, b = *style.background_end;
    const float t = 0.5f * (static_cast<float>(column) / static_cast<float>(std::max(1, width - 1)) +
                            static_cast<float>(row) / static_cast<float>(std::max(1, height - 1)));
    auto mix = [t](uint8_t from, uint8_t to) { return channel(from + t * (static_cast<float>(to) - from)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// A level in [-amplitude, amplitude] that looks random from pixel to pixel but is fixed for the
// pixel's place on its face (an integer hash of the offset from the face's centre).
int grain(int dx, int dy, int face, int amplitude) {
    uint32_t h = static_cast<uint32_t>(dx) * 0x8da6b343u ^ static_cast<uint32_t>(dy) * 0xd8163841u ^
                 static_cast<uint32_t>(face) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<int>(h % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
}

Rgba grained(Rgba colour, int level) {
    return {channel(colour.r + level), channel(colour.g + level), channel(colour.b + level), colour.a};
}

void put(RgbaImage& image, int column, int row, Rgba colour) {
    uint8_t* pixel = &image.pixels[(static_cast<size_t>(row) * image.width + column) * 4];
    pixel[0] = colour.r, pixel[1] = colour.g, pixel[2] = colour.b, pixel[3] = colour.a;
}

}  // namespace

namespace synthetic_colours {

Rgba skin(int index) {
    static constexpr Rgba kSkins[] = {{236, 188, 150, 255}, {196, 128, 88, 255},  {140, 86, 56, 255},
                                      {255, 226, 196, 255}, {222, 156, 104, 255}, {168, 104, 72, 255},
                                      {246, 190, 204, 255}, {108, 66, 44, 255},   {206, 172, 142, 255},
                                      {250, 170, 120, 255}};
    const int count = static_cast<int>(std::size(kSkins));
    return kSkins[((index % count) + count) % count];
}

Rgba lips_of(Rgba skin) {
    return {static_cast<uint8_t>(skin.r * 0.72f), static_cast<uint8_t>(skin.g * 0.4f),
            static_cast<uint8_t>(skin.b * 0.45f), 255};
}

}  // namespace synthetic_colours

Rgba RgbaImage::at(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return {0, 0, 0, 0};
    const uint8_t* pixel = &pixels[(static_cast<size_t>(row) * width + column) * 4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

Rgba RgbaImage::at_fraction(float x, float y) const {
    return at(static_cast<int>(std::floor(x * static_cast<float>(width))),
              static_cast<int>(std::floor(y * static_cast<float>(height))));
}

RgbaImage SyntheticFaces::draw(const SyntheticImageStyle& style) const {
    RgbaImage image;
    if (_frame_width <= 0 || _frame_height <= 0) return image;
    image.width = _frame_width;
    image.height = _frame_height;
    image.pixels.resize(static_cast<size_t>(_frame_width) * _frame_height * 4);
    for (int row = 0; row < _frame_height; ++row) {
        for (int column = 0; column < _frame_width; ++column) {
            put(image, column, row, background_at(style, column, row, _frame_width, _frame_height));
        }
    }
    const int noise = std::max(0, style.skin_noise);
    // Later faces are painted over earlier ones where they overlap.
    for (int f = 0; f < face_count(); ++f) {
        const PaintedFace face = paint_plan(landmarks(f), _specs[f]);
        float left = face.head.front().x, right = left, bottom = face.head.front().y, top = bottom;
        for (const Point& p : face.head) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        }
        const int first_column = std::max(0, static_cast<int>(std::floor(left - kEdgeMargin)));
        const int last_column = std::min(_frame_width - 1, static_cast<int>(std::ceil(right + kEdgeMargin)));
        const int first_row = std::max(0, static_cast<int>(std::floor(bottom - kEdgeMargin)));
        const int last_row = std::min(_frame_height - 1, static_cast<int>(std::ceil(top + kEdgeMargin)));
        for (int row = first_row; row <= last_row; ++row) {
            for (int column = first_column; column <= last_column; ++column) {
                std::optional<Rgba> colour = face.colour_at({column + 0.5f, row + 0.5f});
                if (!colour) continue;
                if (noise > 0 && *colour == face.skin) {
                    const int dx = column - static_cast<int>(std::lround(_specs[f].centre_x));
                    const int dy = row - static_cast<int>(std::lround(_specs[f].centre_y));
                    colour = grained(*colour, grain(dx, dy, f, noise));
                }
                put(image, column, row, *colour);
            }
        }
    }
    return image;
}

}  // namespace ae::synthetic
