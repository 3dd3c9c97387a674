// Numbers a case or the app sets on the engine's filters reach int conversions, allocations, loop
// counts and draws; each such property takes only its sane range. A refused value keeps the
// property as it was and is logged; the last value in range still works.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/math/ar_vec2.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "pipeline_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::test::PipelineTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class Kind { Int, Float, Vec2 };

// `kept` is set first and must be accepted; `hostile` must then be refused, leaving `kept`.
struct Row {
    const char* filter_class;
    const char* key;
    Kind kind;
    float kept;
    float hostile;
};

const Row kRows[] = {
    // -(i * i) of the kernel overflows from 46341.
    {"GaussianBlurFilter", "radius", Kind::Int, 64, 46341},
    {"GaussianBlurFilter", "radius", Kind::Int, 0, -1},
    // From about 103 the radius formula takes the root of a negative number.
    {"GaussianBlurFilter", "sigma", Kind::Float, 32, 103},
    {"GaussianBlurFilter", "sigma", Kind::Float, 3, kNaN},
    {"GaussianBlurFilter", "texel_scale", Kind::Float, 0.5f, 0},
    {"GaussianBlurFilter", "texel_scale", Kind::Float, 4, kInf},
    // Truncated to int, then multiplied in int.
    {"EngineFilter", "framebuffer_size", Kind::Vec2, 8192, 3e9f},
    {"EngineFilter", "framebuffer_size", Kind::Vec2, 360, kNaN},
    {"TrackFilter", "screen_size", Kind::Vec2, 1080, 1e10f},
    {"TrackFilter", "screen_size", Kind::Vec2, 1080, -kInf},
    // Cast to int before the size checks of the upload.
    {"LUTFilter", "texture_width", Kind::Float, 512, 1e10f},
    {"LUTFilter", "texture_height", Kind::Float, 4096, kNaN},
    {"SkinFilter", "texture_width", Kind::Float, 64, 1e10f},
    {"SkinFilter", "texture_height", Kind::Float, 64, -kInf},
    // Every frame of a sequence is a file opened on the property's thread.
    {"BeautyMakeupFilter", "lips/sequence_count", Kind::Int, 300, 2e9f},
    {"BeautyMakeupFilter", "cheeks/sequence_count", Kind::Int, 12, 2e9f},
    {"BeautyMakeupFilter", "eyeshadow/sequence_count", Kind::Int, -4, 301},
};

class PropertyRangeTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        ae::test::enable_log_levels({LEVEL_ERROR});
        ae::EffectFilterRegisterHelper::get_instance();
    }

    bool set(const std::string& id, const Row& row, float value) {
        switch (row.kind) {
            case Kind::Int:
                return manager->update_property_int(id, row.key, static_cast<int>(value));
            case Kind::Float:
                return manager->update_property_float(id, row.key, value);
            case Kind::Vec2:
                return manager->update_property_vec2(id, row.key, ae::ARVec2(value, value));
        }
        return false;
    }

    // The stored value (both components alike for vectors).
    float stored(const std::string& id, const Row& row) {
        ae::PropertyHelper* helper = manager->get_filter_by_id(id)->get_property_helper();
        int whole = 0;
        float real = 0;
        ae::Vector2 pair;
        switch (row.kind) {
            case Kind::Int:
                helper->get_property(row.key, whole);
                return static_cast<float>(whole);
            case Kind::Float:
                helper->get_property(row.key, real);
                return real;
            case Kind::Vec2:
                helper->get_property(row.key, pair);
                EXPECT_EQ(pair.x, pair.y);
                return pair.x;
        }
        return kNaN;
    }
};

TEST_F(PropertyRangeTest, ValuesOutsideTheSaneRangeAreRefusedAndTheLastGoodOneStays) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.filter_class) + " " + row.key + " = " + std::to_string(row.hostile));
        const std::string id = manager->create_filter(row.filter_class, "bounded", false);
        ASSERT_NE(manager->get_filter_by_id(id), nullptr);
        EXPECT_TRUE(set(id, row, row.kept));
        ae::test::LogCapture log;
        EXPECT_FALSE(set(id, row, row.hostile));
        EXPECT_EQ(stored(id, row), row.kept);
        EXPECT_EQ(log.matching(std::string("property ") + row.key + ":").size(), 1u);
        EXPECT_TRUE(log.contains("refused, outside"));
    }
}

TEST_F(PropertyRangeTest, ShaderFiltersTakeZeroToEightInputs) {
    const std::string shader = ae::test::fragment_shader("gl_FragColor = c0;");
    EXPECT_NE(manager->create_filter_by_fragment_shader("Script", "none", shader, 0, false), "");
    EXPECT_NE(manager->create_filter_by_fragment_shader("Script", "eight", shader, 8, false), "");
    ae::test::LogCapture log;
    for (int count : {9, -1, 2000000000}) {
        EXPECT_EQ(manager->create_filter_by_fragment_shader("Script", "many", shader, count, false), "") << count;
    }
    EXPECT_EQ(log.matching("input_count").size(), 3u);
}

}  // namespace
