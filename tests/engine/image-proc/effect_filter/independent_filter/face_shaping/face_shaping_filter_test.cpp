/*
 * Tests FaceShapingFilter by rendering a 101 by 101 coordinate image, in which red and green give
 * each pixel's column and row, and reading back where each output pixel sampled. A test first sets
 * the renderer name override, which must happen before create() because the variant is checked
 * right after creation. It then sets properties and runs a frame on the GL thread. Finally it
 * compares the read-back with the input, with a CPU warp from ShapingReference interpolated over
 * the 50 by 50 grid, or with uniforms read from the program after that frame. Each filter made
 * with create() is released at the end of its test, and TearDown clears the override.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_filter.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_grid.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_tables.h"
#include "engine/image-proc/effect_filter/makeup_common/gpu_renderer_name.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "face_slots.h"
#include "filter_fixture.h"
#include "shaping_reference.h"
#include "support/test_support.h"

namespace {

using ae::FaceShapingFilter;
using ae::FaceShapingVariant;
using ae::test::ShapingPoint;

// Red and green hold the pixel's own column and row, so a read-back tells where each output pixel
// sampled the input.
constexpr int kSize = 101;

// kSize of 101 keeps every coordinate in 0..100, so it fits a byte exactly; pixel (7, 42) is {7,
// 42, 0, 255} at byte (42 * 101 + 7) * 4.
std::vector<uint8_t> coordinate_image() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), 0, 255});
    }
    return pixels;
}

// 150 tracked points per face whose warp slots sit on the synthetic face about (nose_x, nose_y);
// points no slot reads stay at the centre.
std::vector<float> landmarks(const std::vector<std::pair<float, float>>& noses) {
    std::vector<float> points;
    for (const auto& nose : noses) {
        // Each face is kFaceShapingPointsPerFace x,y pairs, all starting at 0.5; faces are
        // appended in the order of `noses`, so face i's floats begin at i times that count times
        // two.
        std::vector<float> face(ae::kFaceShapingPointsPerFace * 2, 0.5f);
        const std::vector<float> slots = ae::test::face_slots(nose.first, nose.second);
        for (int j = 0; j < ae::kFaceShapingSlots; ++j) {
            // Slot j's point index picks the pair: x at the even float, y at the odd one after it.
            face[2 * ae::kFaceShapingSlotPoints[j]] = slots[2 * j];
            face[2 * ae::kFaceShapingSlotPoints[j] + 1] = slots[2 * j + 1];
        }
        points.insert(points.end(), face.begin(), face.end());
    }
    return points;
}

class FaceShapingFilterTest : public ae::test::FilterGLTest {
protected:
    void TearDown() override {
        // Tests set a renderer name override, and clearing it here stops one test's choice from
        // deciding the variant of a filter created in the next.
        ae::clear_gpu_renderer_name_override();
        FilterGLTest::TearDown();
    }

    // One frame of the coordinate image through the filter; the output, row 0 first. Render thread.
    static std::vector<uint8_t> run(FaceShapingFilter* filter, ae::RotationMode rotation = ae::ROTATION_NONE) {
        return ae::test::run_frame(filter, kSize, kSize, coordinate_image(), rotation);
    }

    static void set(FaceShapingFilter* filter, const std::string& name, float value) {
        EXPECT_TRUE(filter->get_property_helper()->set_property(name, value)) << name;
    }
    static void set(FaceShapingFilter* filter, const std::string& name, int value) {
        EXPECT_TRUE(filter->get_property_helper()->set_property(name, value)) << name;
    }
    static void set(FaceShapingFilter* filter, const std::string& name, const std::vector<float>& values) {
        EXPECT_TRUE(filter->get_property_helper()->set_property_array(name, values.data(), int(values.size())))
            << name;
    }

    // The value the last frame left in a float uniform (array element names accepted).
    static std::vector<float> uniform(FaceShapingFilter* filter, const std::string& name, int components) {
        // Only meaningful on the GL thread after a frame, while the program is the one that frame
        // used.
        const unsigned id = filter->get_program()->get_program_id();
        // Preset to -100 so a name with no location, for which GL writes nothing, reads back as
        // -100 rather than as a plausible value; four slots cover a vec4.
        std::vector<float> values(4, -100.0f);
        glGetUniformfv(id, glGetUniformLocation(id, name.c_str()), values.data());
        values.resize(components);
        return values;
    }

    // Largest difference of red or green from the input; the pixel that has it in `where`.
    static int largest_move(const std::vector<uint8_t>& out) {
        // Only red and green are compared, and `out` must be as large as the input. A pixel in
        // column 30 that reads red 34 counts as a move of 4.
        const std::vector<uint8_t> in = coordinate_image();
        int largest = 0;
        for (size_t i = 0; i < in.size(); i += 4) {
            largest = std::max({largest, std::abs(out[i] - in[i]), std::abs(out[i + 1] - in[i + 1])});
        }
        return largest;
    }
};

TEST_F(FaceShapingFilterTest, TheGpuNameChoosesTheVariantAndEveryVariantPassesANeutralFrame) {
    const struct {
        const char* gpu;
        FaceShapingVariant variant;
        int mode;
    } cases[] = {
        {"Qualcomm Adreno (TM) 330", FaceShapingVariant::LOW_PRECISION, FaceShapingFilter::kIntensitiesMode},
        {"Qualcomm Adreno (TM) 405", FaceShapingVariant::LOW_PRECISION, FaceShapingFilter::kIntensitiesMode},
        {"Qualcomm Adreno (TM) 330 ", FaceShapingVariant::DEFAULT, FaceShapingFilter::kIntensitiesMode},
        {"ARM Mali-450 MP", FaceShapingVariant::TABLE, FaceShapingFilter::kTableMode},
        {"ARM Mali-450 MP2", FaceShapingVariant::DEFAULT, FaceShapingFilter::kIntensitiesMode},
        {"", FaceShapingVariant::DEFAULT, FaceShapingFilter::kIntensitiesMode},
    };
    // The cases show the name is matched whole: a trailing space or "MP2" falls back to DEFAULT,
    // as does an empty name.
    on_gl([&] {
        for (const auto& c : cases) {
            // The override is set before create() because the variant is read right after
            // creation.
            ae::set_gpu_renderer_name_override(c.gpu);
            FaceShapingFilter* filter = FaceShapingFilter::create();
            ASSERT_NE(filter, nullptr) << c.gpu;
            EXPECT_EQ(filter->get_variant(), c.variant) << c.gpu;
            EXPECT_EQ(filter->get_uniform_mode(), c.mode) << c.gpu;
            // A face with every slider neutral, and then a fresh filter's frame, give the input.
            set(filter, "faceCount", 1);
            set(filter, "landmarks", landmarks({{0.5f, 0.5f}}));
            // With one face whose sliders are all neutral, no channel may differ from the input by
            // more than the one level that resampling can add.
            EXPECT_LE(largest_move(run(filter)), 1) << c.gpu;
            filter->release();
        }
    });
}

// Scripts reach the filter only through the manager: created by class name, set by filter id.
TEST_F(FaceShapingFilterTest, TheManagerCreatesItByNameAndSetsItsPropertiesById) {
    on_gl([] {
        ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
        ae::FilterManager* manager = ae::FilterManager::get_instance();
        const std::string id = manager->create_filter("FaceShapingFilter", "shape", false);
        ASSERT_FALSE(id.empty());
        auto* filter = dynamic_cast<FaceShapingFilter*>(manager->get_filter_by_id(id));
        ASSERT_NE(filter, nullptr);
        // A count of 7 is accepted, and get_face_count reads 4 afterwards.
        EXPECT_TRUE(manager->update_property_int(id, "faceCount", 7));
        // The 1.7 is accepted, and slider 0 reads back as 1.0.
        EXPECT_TRUE(manager->update_property_float(id, "eyeScale", 1.7f));
        const std::vector<float> points = landmarks({{0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}});
        EXPECT_TRUE(manager->update_property_float_array(id, "landmarks", points.data(), int(points.size())));
        // These checks run after the four-face landmarks arrive, which is when has_face becomes
        // true.
        EXPECT_EQ(filter->get_face_count(), 4);
        EXPECT_FLOAT_EQ(filter->get_slider(0), 1.0f);
        EXPECT_TRUE(filter->has_face());
        manager->release_filters(false);
    });
}

TEST_F(FaceShapingFilterTest, EyeScaleAndFaceThinMovePixelsAsTheReferenceSays) {
    for (const bool low_precision : {false, true}) {
        // A non-Adreno name gives the default path, and the reference below is told which
        // precision the GPU path uses.
        ae::set_gpu_renderer_name_override(low_precision ? "Qualcomm Adreno (TM) 330" : "Mesa llvmpipe");
        on_gl([low_precision] {
            FaceShapingFilter* filter = FaceShapingFilter::create();
            ASSERT_NE(filter, nullptr);
            set(filter, "faceCount", 1);
            set(filter, "landmarks", landmarks({{0.5f, 0.5f}}));
            set(filter, "eyeScale", 1.0f);
            set(filter, "faceThin", 1.0f);
            const std::vector<uint8_t> out = run(filter);
            ASSERT_EQ(out.size(), size_t(kSize * kSize * 4));

            ae::test::ShapingInput input;
            input.slots = ae::test::face_slots(0.5f, 0.5f);
            input.eye_scale = 1.0;
            input.face_thin = 1.0;
            input.low_precision = low_precision;
            const ae::test::ShapingReference reference(input);
            // Each output pixel gets the moved coordinate interpolated over its grid triangle; every
            // cell is split along its diagonal from top right to bottom left.
            auto vertex = [&](int row, int column) { return reference.shape({0.02 * column, 1.0 - 0.02 * row}); };
            int far_moved = 0, checked = 0;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    // (u, v) is the pixel centre in texture units, and (gc, gr) is the same point
                    // in grid cells, with rows counted down from v = 1.
                    const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
                    const double gc = u * 50, gr = (1 - v) * 50;
                    // The min keeps a point on the last grid line in cell 49. For x = y = 50, u =
                    // v = 0.5, gc = gr = 25, so column = row = 25 and fx = fy = 0.
                    const int column = std::min(49, int(gc)), row = std::min(49, int(gr));
                    const double fx = gc - column, fy = gr - row;
                    const ShapingPoint top_left = vertex(row, column), top_right = vertex(row, column + 1),
                                       bottom_left = vertex(row + 1, column), bottom_right = vertex(row + 1, column + 1);
                    // With fx + fy <= 1 the point lies in the upper-left triangle (top left, top
                    // right, bottom left); otherwise it lies in the lower-right one, matching the
                    // diagonal from top right to bottom left.
                    const ShapingPoint moved =
                        fx + fy <= 1 ? top_left + (top_right - top_left) * fx + (bottom_left - top_left) * fy
                                     : bottom_right + (bottom_left - bottom_right) * (1 - fx) +
                                           (top_right - bottom_right) * (1 - fy);
                    const uint8_t* pixel = &out[(y * kSize + x) * 4];
                    // A moved x of 0.5 gives 0.5 * 101 - 0.5 = 50, the column whose red the pixel
                    // should show; the clamp follows the sampler holding at the image edge.
                    const double expect_x = std::clamp(moved.x * kSize - 0.5, 0.0, kSize - 1.0);
                    const double expect_y = std::clamp(moved.y * kSize - 0.5, 0.0, kSize - 1.0);
                    EXPECT_NEAR(pixel[0], expect_x, 2.0) << x << ", " << y;
                    EXPECT_NEAR(pixel[1], expect_y, 2.0) << x << ", " << y;
                    // Where the reference moves nothing (beyond every effect's reach), the pixel is the
                    // input's own.
                    if (ae::test::length(moved - ShapingPoint{u, v}) < 1e-9) {
                        ++checked;
                        if (std::abs(pixel[0] - x) > 1 || std::abs(pixel[1] - y) > 1) ++far_moved;
                    }
                }
            }
            EXPECT_EQ(far_moved, 0) << "of " << checked;
            // Over 100 such pixels are needed so that the far_moved check is not empty.
            EXPECT_GT(checked, 100) << "some pixels lie beyond every effect";
            EXPECT_GE(largest_move(out), 4) << "the warp must show";
            // A detail slider at its neutral value turns the detail steps on and changes nothing.
            set(filter, "chinHeight", 0.5f);
            EXPECT_EQ(filter->get_detail_flag(), 1);
            EXPECT_EQ(run(filter), out);
            filter->release();
        });
    }
}

// The table variant gets the sliders through its per-effect tables, and they move the image.
TEST_F(FaceShapingFilterTest, TheTableVariantUploadsItsTables) {
    // This exact name selects the TABLE variant, as the first test's cases show.
    ae::set_gpu_renderer_name_override("ARM Mali-450 MP");
    on_gl([] {
        FaceShapingFilter* filter = FaceShapingFilter::create();
        ASSERT_NE(filter, nullptr);
        set(filter, "faceCount", 1);
        set(filter, "landmarks", landmarks({{0.5f, 0.5f}}));
        set(filter, "eyeScale", 1.0f);
        set(filter, "faceThin", 0.5f);
        set(filter, "eyeDistance", 0.25f);
        // A move of 3 or more shows the sliders reached the image, since resampling alone moves up
        // to one level.
        EXPECT_GE(largest_move(run(filter)), 3) << "beyond the resampling's one level";
        // The tables are read after the frame. Slider values land at fixed table entries, and the
        // eyeDistance entry is expected at 0.5 for a slider of 0.25.
        EXPECT_FLOAT_EQ(uniform(filter, "intensities_eye_thin[1]", 1)[0], 1.0f);
        EXPECT_FLOAT_EQ(uniform(filter, "intensities_eye_thin[8]", 1)[0], 0.5f);
        EXPECT_FLOAT_EQ(uniform(filter, "intensities_warping[4]", 1)[0], 0.5f);
        EXPECT_FLOAT_EQ(uniform(filter, "radius_radio_warping[22]", 1)[0], 1.5f);
        EXPECT_FLOAT_EQ(uniform(filter, "screen_width", 1)[0], float(kSize));
        const unsigned id = filter->get_program()->get_program_id();
        int origin = -1;
        // origin_warping is an integer array, so it is read with glGetUniformiv.
        glGetUniformiv(id, glGetUniformLocation(id, "origin_warping[3]"), &origin);
        EXPECT_EQ(origin, 4);
        filter->release();
    });
}

TEST_F(FaceShapingFilterTest, SlidersAreClampedAndNoFaceOrAClearMakesTheShapingNeutral) {
    const struct {
        const char* name;
        float eye_scale;
        int face_count;
        int clear;
        // Slider 0 as uploaded: 1.7 clamps to 1, -1 clamps to 0, with no face the value is still
        // uploaded, and a clear uploads 0.
        float expected_eye;
        // chinHeight is never set here, so its neutral 0.5 is expected in every case.
        float expected_two_sided;  // chin height as uploaded
    } cases[] = {
        {"above one", 1.7f, 1, 0, 1.0f, 0.5f},
        {"below zero", -1.0f, 1, 0, 0.0f, 0.5f},
        {"no face", 0.8f, 0, 0, 0.8f, 0.5f},
        {"cleared", 0.8f, 1, 1, 0.0f, 0.5f},
    };
    on_gl([&] {
        for (const auto& c : cases) {
            FaceShapingFilter* filter = FaceShapingFilter::create();
            ASSERT_NE(filter, nullptr);
            set(filter, "faceCount", c.face_count);
            set(filter, "landmarks", landmarks({{0.5f, 0.5f}}));
            set(filter, "eyeScale", c.eye_scale);
            set(filter, "clearAllKnead", c.clear);
            const std::vector<uint8_t> out = run(filter);
            const float uploaded = uniform(filter, "intensities[0]", 2)[0];
            EXPECT_FLOAT_EQ(uploaded, c.expected_eye) << c.name;
            EXPECT_FLOAT_EQ(uniform(filter, "intensities[1]", 2)[0], c.expected_two_sided) << c.name;
            // The image is checked only where the shaping must be neutral: no face, a clear, or an
            // eye scale clamped to 0.
            if (c.face_count == 0 || c.clear == 1 || c.expected_eye == 0) {
                EXPECT_LE(largest_move(out), 1) << c.name;
            }
            filter->release();
        }
    });
}

TEST_F(FaceShapingFilterTest, AFaceCountAboveFourShapesFourFaces) {
    on_gl([] {
        FaceShapingFilter* filter = FaceShapingFilter::create();
        ASSERT_NE(filter, nullptr);
        set(filter, "faceCount", 7);
        // 7 clamps to 4 as soon as it is set, before any landmarks arrive.
        EXPECT_EQ(filter->get_face_count(), 4);
        const std::vector<std::pair<float, float>> noses = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}};
        set(filter, "landmarks", landmarks(noses));
        set(filter, "eyeScale", 1.0f);
        run(filter);
        const unsigned id = filter->get_program()->get_program_id();
        int count = -1;
        glGetUniformiv(id, glGetUniformLocation(id, "face_count"), &count);
        EXPECT_EQ(count, 4);
        for (int i = 0; i < 4; ++i) {
            // Face i's slot 3 is read at 39 * i + 3, and it must hold the nose point that face was
            // built around.
            const std::vector<float> nose = uniform(filter, "locations[" + std::to_string(39 * i + 3) + "]", 2);
            EXPECT_FLOAT_EQ(nose[0], noses[i].first) << i;
            EXPECT_FLOAT_EQ(nose[1], noses[i].second) << i;
        }
        set(filter, "faceCount", -3);
        // A negative count clamps to 0.
        EXPECT_EQ(filter->get_face_count(), 0);
        filter->release();
    });
}

TEST_F(FaceShapingFilterTest, ShortArraysAreRefusedAndBadCustomIndicesIgnored) {
    on_gl([] {
        FaceShapingFilter* filter = FaceShapingFilter::create();
        ASSERT_NE(filter, nullptr);
        set(filter, "faceCount", 1);
        set(filter, "eyeScale", 1.0f);
        // One float short of a whole face: 299 instead of 300.
        std::vector<float> short_face = landmarks({{0.5f, 0.5f}});
        short_face.pop_back();
        {
            ae::test::LogCapture capture;
            set(filter, "landmarks", short_face);
            set(filter, "customLandmarkIndex", std::vector<float>(10, 1.0f));
            EXPECT_TRUE(capture.contains("refused 299 landmark floats"));
            EXPECT_TRUE(capture.contains("refused 10 custom landmark indices"));
        }
        // The refused landmarks leave the filter with no face, so the frame that follows is
        // neutral.
        EXPECT_FALSE(filter->has_face());
        EXPECT_LE(largest_move(run(filter)), 1);

        // Slot 33 keeps its own point when given index 150; slot 34 takes point 0.
        std::vector<float> indices;
        for (int k = 0; k < ae::kFaceShapingCustomSlots; ++k) {
            // Each custom slot starts from its own default point, so only the two entries changed
            // below differ.
            indices.push_back(float(ae::kFaceShapingSlotPoints[ae::kFaceShapingCustomSlotOrder[k]]));
        }
        // 150 is one past the last point (0 to 149), so that entry is ignored; 0 is in range.
        indices[0] = 150.0f;
        indices[1] = 0.0f;
        set(filter, "customLandmarkIndex", indices);
        std::vector<float> points = landmarks({{0.5f, 0.5f}});
        // Point 0 gets values no slot would otherwise carry, so finding them in slot 34 proves it
        // read point 0.
        points[0] = 0.123f;
        points[1] = 0.456f;
        set(filter, "landmarks", points);
        run(filter);
        const std::vector<float> slot33 = uniform(filter, "locations[33]", 2);
        const std::vector<float> slot34 = uniform(filter, "locations[34]", 2);
        EXPECT_FLOAT_EQ(slot33[0], points[2 * ae::kFaceShapingSlotPoints[33]]);
        EXPECT_FLOAT_EQ(slot34[0], 0.123f);
        EXPECT_FLOAT_EQ(slot34[1], 0.456f);
        filter->release();
    });
}

TEST_F(FaceShapingFilterTest, PresetsSetTheirSlidersAndResetTheRest) {
    on_gl([] {
        FaceShapingFilter* filter = FaceShapingFilter::create();
        ASSERT_NE(filter, nullptr);
        set(filter, "eyeDistance", 0.9f);
        // eyeDistance is a detail slider, and a non-neutral value turns the detail flag on.
        EXPECT_EQ(filter->get_detail_flag(), 1);
        set(filter, "babyFace", 1.0f);
        EXPECT_FLOAT_EQ(filter->get_slider(0), 0.45f);
        EXPECT_FLOAT_EQ(filter->get_slider(2), 0.3f);
        EXPECT_FLOAT_EQ(filter->get_slider(6), 0.5f);
        set(filter, "useStreamType", 2);
        EXPECT_FLOAT_EQ(filter->get_custom_value(0), 0.96f);
        set(filter, "useStreamType", 1);
        EXPECT_FLOAT_EQ(filter->get_custom_value(0), 0.99f);
        EXPECT_FLOAT_EQ(filter->get_custom_value(3), 0.85f);
        filter->release();
    });
}

// The grid turns with the input: a quarter turn, or a mirror, of the unwarped frame. A mirror turns
// every triangle over, so it must not be culled away.
TEST_F(FaceShapingFilterTest, TheInputRotationTurnsTheGrid) {
    // source_x and source_y give the input column and row each output pixel should show. Under
    // ROTATION_QUARTER, output (0, 0) shows input (100, 0).
    const struct {
        ae::RotationMode rotation;
        int (*source_x)(int x, int y);
        int (*source_y)(int x, int y);
    } cases[] = {
        {ae::ROTATION_NONE, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {ae::ROTATION_QUARTER, [](int, int y) { return kSize - 1 - y; }, [](int x, int) { return x; }},
        {ae::ROTATION_QUARTER_BACK, [](int, int y) { return y; }, [](int x, int) { return kSize - 1 - x; }},
        {ae::ROTATION_FLIP_VERTICAL, [](int x, int) { return x; }, [](int, int y) { return kSize - 1 - y; }},
        {ae::ROTATION_FLIP_HORIZONTAL, [](int x, int) { return kSize - 1 - x; }, [](int, int y) { return y; }},
        {ae::ROTATION_TRANSPOSE, [](int, int y) { return y; }, [](int x, int) { return x; }},
        {ae::ROTATION_HALF_TURN, [](int x, int) { return kSize - 1 - x; }, [](int, int y) { return kSize - 1 - y; }},
    };
    on_gl([&] {
        // One filter serves every rotation, and with no face set the grid stays unwarped, so each
        // output is a pure turn or mirror.
        FaceShapingFilter* filter = FaceShapingFilter::create();
        ASSERT_NE(filter, nullptr);
        for (const auto& c : cases) {
            const std::vector<uint8_t> out = run(filter, c.rotation);
            ASSERT_EQ(out.size(), size_t(kSize * kSize * 4)) << c.rotation;
            int wrong = 0;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const uint8_t* pixel = &out[(y * kSize + x) * 4];
                    if (std::abs(pixel[0] - c.source_x(x, y)) > 1 || std::abs(pixel[1] - c.source_y(x, y)) > 1) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "rotation " << c.rotation;
        }
        filter->release();
    });
}

TEST(FaceShapingGrid, EveryTriangleOfTheStripIsCounterClockwise) {
    const ae::FaceShapingGrid grid = ae::build_face_shaping_grid();
    // 50 bands, each of 51 columns times two rows of vertices, give 5100 indices over 51 * 51
    // vertices of x and y.
    ASSERT_EQ(grid.indices.size(), 5100u);
    ASSERT_EQ(grid.positions.size(), 51u * 51 * 2);
    int clockwise = 0, degenerate = 0;
    for (size_t i = 0; i + 2 < grid.indices.size(); ++i) {
        const float* a = &grid.positions[2 * grid.indices[i]];
        const float* b = &grid.positions[2 * grid.indices[i + 1]];
        const float* c = &grid.positions[2 * grid.indices[i + 2]];
        // The z of (b - a) x (c - a) is twice the signed area; it is positive for
        // counter-clockwise order with y up.
        float area = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
        if (i % 2) area = -area;  // a strip flips the order of every odd triangle
        if (std::fabs(area) < 1e-6f) ++degenerate;
        else if (area < 0) ++clockwise;
    }
    EXPECT_EQ(clockwise, 0);
    EXPECT_EQ(degenerate, 49 * 2) << "two joining triangles between bands";
    // The first vertex maps to texture (0, 1), matching v = 1 at row 0 in the grid that the
    // reference check interpolates over.
    EXPECT_FLOAT_EQ(grid.tex_coords[0], 0.0f);
    EXPECT_FLOAT_EQ(grid.tex_coords[1], 1.0f);
}

}  // namespace
