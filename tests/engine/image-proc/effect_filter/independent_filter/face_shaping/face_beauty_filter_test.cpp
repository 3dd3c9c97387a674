#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_beauty_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "face_frame_fixture.h"

namespace {

using ae::FaceBeautyFilter;
using ae::test::Rgba;
using ae::test::SyntheticFaces;
using ae::test::SyntheticFaceSpec;

// Eye-corner landmark 13 moved away from the opposite corner 17 by `ratio` of the eye's width, per
// unit of "eyeScale".
std::string eye_corner_config(float ratio) {
    return R"({"face_knead_config": [{"knead_name": "eyeScale", "knead_list": [{"knead_type": "one_point_stretch",
        "origin_index": 13, "target_index": 17, "ratio": )" +
           std::to_string(ratio) + "}]}]}";
}

// Small enough that the corner stays inside the ring of mesh points around it: a larger move folds
// the mesh, and triangles drawn later cover the moved corner.
constexpr float kStretch = 0.1f;

struct Point {
    float x, y;
};

class FaceBeautyFilterTest : public ae::test::FaceFrameTest {
protected:
    void TearDown() override {
        if (filter) on_gl([&] { filter->release(); });
        FaceFrameTest::TearDown();
    }

    void make(const std::string& name = "FaceBeautyFilter") {
        ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
        on_gl([&] { filter = dynamic_cast<FaceBeautyFilter*>(ae::Filter::create(name)); });
        ASSERT_NE(filter, nullptr) << name;
        EXPECT_EQ(filter->get_filter_type(), name);
    }

    void set(const std::string& key, float value) { EXPECT_TRUE(filter->get_property_helper()->set_property(key, value)); }
    void set(const std::string& key, int value) { EXPECT_TRUE(filter->get_property_helper()->set_property(key, value)); }
    void set(const std::string& key, std::string value) {
        EXPECT_TRUE(filter->get_property_helper()->set_property(key, value));
    }

    // `count` faces spread over the frame, all with this pitch, handed to the store. The frame is a
    // steep ramp (red along x, green along y, five levels a pixel, wrapping), so that a read-back
    // tells to a fraction of a pixel where each output pixel sampled.
    void show_ramp_faces(int count, float pitch = 0.0f) {
        faces = std::make_unique<SyntheticFaces>(kWidth, kHeight);
        for (SyntheticFaceSpec spec : ae::test::spread_faces(count, kWidth, kHeight)) {
            spec.pitch = pitch;
            ASSERT_TRUE(faces->add_face(spec));
        }
        show(*faces);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                p[0] = static_cast<uint8_t>(x * 5);
                p[1] = static_cast<uint8_t>(y * 5);
                p[2] = 128;
                p[3] = 255;
            }
        }
    }

    std::vector<uint8_t> frame() {
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = run(*filter); });
        return pixels;
    }

    Point landmark(int face, int index) const {
        const ae::FacePoint3& p = faces->landmarks(face).at(index);
        return {p.x, p.y};
    }

    // Red and green of the input as the GPU samples it (bilinear) at frame position p.
    std::array<float, 2> sample(Point p) const {
        const float x = p.x - 0.5f, y = p.y - 0.5f;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = x - x0, fy = y - y0;
        std::array<float, 2> value{};
        for (int c = 0; c < 2; ++c) {
            auto at = [&](int column, int row) {
                const Rgba pixel = image.at(std::clamp(column, 0, kWidth - 1), std::clamp(row, 0, kHeight - 1));
                return static_cast<float>(c == 0 ? pixel.r : pixel.g);
            };
            value[c] = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                       fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
        }
        return value;
    }

    // Whether `got` is, within 2 levels, the input sampled within 0.75 pixels of p: a pixel centre
    // lies up to that far from the vertex it is checked at.
    bool samples_near(Rgba got, Point p) const {
        for (float dy = -0.75f; dy <= 0.75f; dy += 0.25f) {
            for (float dx = -0.75f; dx <= 0.75f; dx += 0.25f) {
                const std::array<float, 2> value = sample({p.x + dx, p.y + dy});
                if (std::fabs(got.r - value[0]) <= 2.0f && std::fabs(got.g - value[1]) <= 2.0f) return true;
            }
        }
        return false;
    }

    // Eye corner 13 of `face` moved away from corner 17 by k of the eye's width: when stretched the
    // pixel where it now lies shows the input from where it was, else the input unmoved.
    void expect_corner(const std::vector<uint8_t>& out, int face, float k, bool stretched) {
        const Point from = landmark(face, 13), target = landmark(face, 17);
        const Point to{from.x + k * (from.x - target.x), from.y + k * (from.y - target.y)};
        const Rgba got = pixel(out, to.x, to.y);
        const Rgba unmoved = image.at(static_cast<int>(to.x), static_cast<int>(to.y));
        // The ramp must tell the two places apart for the check to mean anything.
        ASSERT_FALSE(samples_near(unmoved, from)) << "face " << face;
        EXPECT_EQ(samples_near(got, from), stretched)
            << "face " << face << " at " << to.x << "," << to.y << ": got " << int(got.r) << "," << int(got.g);
        if (!stretched) EXPECT_TRUE(ae::test::near(got, unmoved, 1)) << "face " << face;
    }

    FaceBeautyFilter* filter = nullptr;
    std::unique_ptr<SyntheticFaces> faces;
};

class FaceBeautyFilterClassTest : public FaceBeautyFilterTest, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(BothNames, FaceBeautyFilterClassTest, ::testing::Values("FaceBeautyFilter", "FaceFilter"));

TEST_P(FaceBeautyFilterClassTest, WithoutAConfigurationEveryPixelIsTheInputMadeOpaque) {
    make(GetParam());
    set("eyeScale", 1.0f);
    for (int count : {0, 1, 3}) {
        show_faces(count);
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 90;
        std::vector<uint8_t> expected = image.pixels;
        for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
        const std::vector<uint8_t> out = frame();
        EXPECT_LE(ae::test::max_difference(out, expected), 1) << count << " faces";
        EXPECT_EQ(filter->get_face_count(), count) << count << " faces";
    }
}

TEST_P(FaceBeautyFilterClassTest, StretchingAnEyeCornerMovesOnlyThePixelsAroundIt) {
    make(GetParam());
    set("json_str", eye_corner_config(kStretch));
    set("eyeScale", 1.0f);
    show_ramp_faces(1);
    const std::vector<uint8_t> out = frame();
    expect_corner(out, 0, kStretch, true);

    // Only the triangles that share the corner move; pixels well away from it are the input's.
    const Point corner = landmark(0, 13);
    int changed_near = 0, changed_far = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool same = ae::test::near(pixel(out, x, y), image.at(x, y), 1);
            const float distance = std::hypot(x + 0.5f - corner.x, y + 0.5f - corner.y);
            if (!same && distance < 40.0f) ++changed_near;
            if (!same && distance >= 40.0f) ++changed_far;
        }
    }
    EXPECT_GT(changed_near, 50);
    EXPECT_EQ(changed_far, 0);
}

TEST_F(FaceBeautyFilterTest, SlidersMapOntoTheirShapeParameters) {
    make();
    const struct {
        const char* key;
        float value;
        int param;
        float expected;
    } cases[] = {
        {"mouthWidth", 0.0f, 8, 0.2f},      {"mouthWidth", 0.5f, 8, 0.0f},     {"mouthWidth", 1.0f, 8, -0.08f},
        {"mouthWidth", 0.75f, 8, -0.04f},   {"chinHeight", 0.5f, 2, 0.0f},     {"chinHeight", 0.9f, 2, 0.4f},
        {"eyeScale", 0.7f, 0, 0.7f},        {"faceThin", 1.4f, 1, 1.4f},       {"upperCountHeight", 0.0f, 10, -0.5f},
        {"noseLength", 1.0f, 14, 0.5f},     {"cheekboneWidth", 0.3f, 15, 0.3f}, {"jawEdgeWidth", 0.2f, 4, 0.2f},
    };
    for (const auto& c : cases) {
        set(c.key, c.value);
        EXPECT_NEAR(filter->get_param(c.param), c.expected, 1e-6f) << c.key << " " << c.value;
    }
    set("reset", 2);
    EXPECT_NEAR(filter->get_param(15), 0.3f, 1e-6f);
    set("reset", 1);
    for (int i = 0; i < ae::kShapeParamCount; ++i) EXPECT_EQ(filter->get_param(i), 0.0f) << i;
}

TEST_F(FaceBeautyFilterTest, ClearAllKneadPassesThroughUntilAParameterIsSet) {
    make();
    set("json_str", eye_corner_config(kStretch));
    set("eyeScale", 1.0f);
    show_ramp_faces(1);
    const struct {
        const char* step;
        const char* key;
        float value;
        bool stretched;
    } steps[] = {
        {"cleared", "clearAllKnead", 1, false},
        {"reset keeps the clear", "reset", 1, false},
        {"a slider ends the clear", "eyeScale", 1.0f, true},
        {"2 does not clear", "clearAllKnead", 2, true},
    };
    for (const auto& s : steps) {
        if (std::string(s.key) == "eyeScale") {
            set(s.key, s.value);
        } else {
            set(s.key, static_cast<int>(s.value));
        }
        SCOPED_TRACE(s.step);
        expect_corner(frame(), 0, kStretch, s.stretched);
    }
    // Turning the basic shaping off disables the filter: the input goes on untouched.
    set("disable_basic_beauty", 1);
    EXPECT_FALSE(filter->is_enable());
    EXPECT_EQ(frame(), image.pixels);
    set("disable_advance_beauty", 0);
    EXPECT_FALSE(filter->is_enable());
    set("disable_basic_beauty", 0);
    expect_corner(frame(), 0, kStretch, true);
    // The advanced parameters are held at 0 on every prepared frame; eye scale and face thin act.
    set("mouthWidth", 0.0f);
    set("disable_advance_beauty", 1);
    EXPECT_TRUE(filter->is_enable());
    expect_corner(frame(), 0, kStretch, true);
    EXPECT_EQ(filter->get_param(8), 0.0f);
    EXPECT_EQ(filter->get_param(0), 1.0f);
}

TEST_F(FaceBeautyFilterTest, APitchedDownFaceStopsTheWarpWithHysteresis) {
    make();
    set("json_str", eye_corner_config(kStretch));
    set("eyeScale", 1.0f);
    const struct {
        float pitch;
        bool stretched;
    } frames[] = {{0, true}, {-28, true}, {-31, false}, {-28, false}, {-30, false}, {-26, true}, {-30, false}};
    for (const auto& f : frames) {
        show_ramp_faces(1, f.pitch);
        SCOPED_TRACE(f.pitch);
        expect_corner(frame(), 0, kStretch, f.stretched);
    }
}

TEST_F(FaceBeautyFilterTest, UpToFourFacesAreEachShapedAndFurtherOnesLeftAlone) {
    make();
    set("json_str", eye_corner_config(kStretch));
    set("eyeScale", 1.0f);
    for (int count : {2, 7}) {
        show_ramp_faces(count);
        const std::vector<uint8_t> out = frame();
        EXPECT_EQ(filter->get_face_count(), std::min(count, FaceBeautyFilter::kMaxShapedFaces));
        for (int face = 0; face < count; ++face) {
            SCOPED_TRACE(std::to_string(count) + " faces");
            expect_corner(out, face, kStretch, face < FaceBeautyFilter::kMaxShapedFaces);
        }
    }
}

TEST_F(FaceBeautyFilterTest, ConfigurationsLoadedDuringFramesApplyWhole) {
    make();
    set("eyeScale", 1.0f);
    show_ramp_faces(1);
    const std::string configs[2] = {eye_corner_config(kStretch), eye_corner_config(-kStretch)};
    std::vector<uint8_t> expected[2];
    for (int i = 0; i < 2; ++i) {
        set("json_str", configs[i]);
        expected[i] = frame();
    }
    ASSERT_GT(ae::test::max_difference(expected[0], expected[1]), 6);

    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 100; ++i) {
            std::string text = configs[i % 2];
            filter->get_property_helper()->set_property("json_str", text);
            // Spread over several frames rather than all landing before the first.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    int frames = 0;
    while (!done || frames == 0) {
        const std::vector<uint8_t> out = frame();
        ++frames;
        EXPECT_TRUE(ae::test::max_difference(out, expected[0]) <= 1 || ae::test::max_difference(out, expected[1]) <= 1)
            << "frame " << frames << " mixes two configurations";
    }
    loader.join();
    EXPECT_GT(frames, 1);
    // The last load is the one in force.
    EXPECT_LE(ae::test::max_difference(frame(), expected[1]), 1);
}

TEST_F(FaceBeautyFilterTest, DebugModeDrawsTheKneadedMeshInGreen) {
    make();
    set("json_str", eye_corner_config(kStretch));
    set("eyeScale", 1.0f);
    show_ramp_faces(1);
    auto green_pixels = [](const std::vector<uint8_t>& out) {
        int count = 0;
        for (size_t i = 0; i < out.size(); i += 4) count += out[i] == 0 && out[i + 1] == 255 && out[i + 2] == 0;
        return count;
    };
    for (int mode : {-1, 0}) {
        set("face_beauty_filter/debug_draw_mode", mode);
        EXPECT_EQ(green_pixels(frame()), 0) << mode;
    }
    set("face_beauty_filter/debug_draw_mode", 1);
    EXPECT_GT(green_pixels(frame()), 100);
}

}  // namespace
