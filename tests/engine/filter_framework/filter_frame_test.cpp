/*
 * Tests Filter drawing on the real render context: output size under rotation, scale and explicit
 * size, pixel placement for every rotation code, blending and its state restoration, pass-through
 * when disabled or without a program, outputs held by waiting targets, two-input sampling,
 * framebuffer fetch, and custom geometry. Most tests build a Chain, which wires Source to
 * OpenFilter to CaptureTarget and tears it down, and feed one texture per frame through it. Every
 * GL call runs inside on_gl on the render thread; textures come from make_texture and are given
 * away to the source.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "filter_fixture.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::Filter;
using ae::Source;
using ae::TextureObject;
using ae::test::CaptureTarget;

// Samples color_map at the vertex shader's v_tex_coord, so the output equals the input placed by
// the rotation.
const char* const kPassThrough =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";

// Exposes the protected _is_fb_fetch so a test can switch fetch mode before init.
class OpenFilter : public Filter {
public:
    using Filter::_is_fb_fetch;
};

// input -> filter -> capture, wired and torn down around one test body on the render thread.
// Without a vertex shader the filter draws its quad with the engine's own; a null fragment leaves
// the filter uninitialised.
struct Chain {
    // read_pixels false skips the readback for tests that only look at sizes or textures.
    explicit Chain(const char* fragment = kPassThrough, bool read_pixels = true, const char* vertex = nullptr) {
        filter = new OpenFilter();
        capture = new CaptureTarget(read_pixels);
        filter->add_target(capture);
        input.add_target(filter);
        if (!fragment) {
            init_ok = false;
        } else {
            init_ok = vertex ? filter->init_with_shader_string(vertex, fragment)
                             : filter->init_with_fragment_shader_string(fragment, 1);
        }
    }
    // The source lets go of the filter first, then the chain drops its own references to filter
    // and capture.
    ~Chain() {
        input.remove_all_targets();
        filter->release();
        capture->release();
    }
    // Feeds `texture` (given away) at `rotation` through the chain.
    void frame(TextureObject* texture, ae::RotationMode rotation, long long pts = 1) {
        // The source takes its own reference before the chain's is released, so the texture lives
        // through proceed.
        input.set_texture_object(texture, rotation);
        texture->release(true);
        input.proceed(true, pts);
        input.release_texture_object(true);
    }
    Source input;
    OpenFilter* filter;
    CaptureTarget* capture;
    bool init_ok = false;
};

class FilterFrameTest : public ae::test::FilterGLTest {};

TEST_F(FilterFrameTest, OutputSizeFollowsRotationScaleAndExplicitSize) {
    struct Case {
        int width, height;
        ae::RotationMode rotation;
        const char* property;
        float value;
        int expected_width, expected_height;
    };
    // Quarter turns swap width and height; an explicit output size replaces only its own side; a
    // scale of 0.5 gives 721 to 361 and 99 to 50, each half pixel rounding up.
    const Case cases[] = {
        {720, 1280, ae::ROTATION_QUARTER, nullptr, 0, 1280, 720},
        {720, 1280, ae::ROTATION_QUARTER, "output_width", 640, 640, 720},
        {720, 1280, ae::ROTATION_HALF_TURN, "output_height", 100, 720, 100},
        {721, 64, ae::ROTATION_NONE, "tex_scale_x", 0.5f, 361, 64},
        {64, 99, ae::ROTATION_NONE, "tex_scale_y", 0.5f, 64, 50},
    };
    on_gl([&] {
        for (const Case& c : cases) {
            Chain chain(kPassThrough, false);
            ASSERT_TRUE(chain.init_ok);
            ae::PropertyHelper* helper = chain.filter->get_property_helper();
            // The property name's first letter picks the overload: output sizes are set as int,
            // texture scales as float.
            if (c.property && c.property[0] == 'o') helper->set_property(c.property, static_cast<int>(c.value));
            if (c.property && c.property[0] == 't') helper->set_property(c.property, c.value);
            // The pixels are all zero since only the sizes are checked.
            chain.frame(ae::test::make_texture(c.width, c.height, std::vector<uint8_t>(c.width * c.height * 4)), c.rotation);
            EXPECT_EQ(chain.capture->updates, 1);
            EXPECT_EQ(chain.capture->width, c.expected_width) << c.width << "x" << c.height << " " << c.rotation;
            EXPECT_EQ(chain.capture->height, c.expected_height) << c.width << "x" << c.height << " " << c.rotation;
        }
    });
}

// Every output pixel (i, j) of an out_w x out_h output must come from the input texel that the
// rotation's geometric meaning names: unchanged, quarter turns, flips, transposes, half turn.
TEST_F(FilterFrameTest, PixelsFollowTheRotationTableForAllEightRotations) {
    const int width = 64;
    const int height = 48;
    const std::vector<uint8_t> image = ae::test::position_image(width, height);
    struct Texel {
        int x, y;
    };
    using Mapping = Texel (*)(int i, int j, int w, int h);
    // Indexed by rotation code, each maps output pixel (i, j) to its source texel; for code 1,
    // output (0, 0) comes from texel (63, 0), coloured (189, 0, 200, 255).
    const Mapping mappings[ae::kRotationModeCount] = {
        [](int i, int j, int w, int h) { return Texel{i, j}; },
        [](int i, int j, int w, int h) { return Texel{w - 1 - j, i}; },
        [](int i, int j, int w, int h) { return Texel{j, h - 1 - i}; },
        [](int i, int j, int w, int h) { return Texel{i, h - 1 - j}; },
        [](int i, int j, int w, int h) { return Texel{w - 1 - i, j}; },
        [](int i, int j, int w, int h) { return Texel{j, i}; },
        [](int i, int j, int w, int h) { return Texel{w - 1 - j, h - 1 - i}; },
        [](int i, int j, int w, int h) { return Texel{w - 1 - i, h - 1 - j}; },
    };
    on_gl([&] {
        for (int code = 0; code < ae::kRotationModeCount; ++code) {
            Chain chain;
            ASSERT_TRUE(chain.init_ok);
            chain.frame(ae::test::make_texture(width, height, image), static_cast<ae::RotationMode>(code));
            const int out_width = chain.capture->width;
            const int out_height = chain.capture->height;
            // Only the width is asserted against rotation_swaps_size; the height follows from the
            // same swap.
            ASSERT_EQ(out_width, ae::rotation_swaps_size(static_cast<ae::RotationMode>(code)) ? height : width);
            int mismatches = 0;
            for (int j = 0; j < out_height; ++j) {
                for (int i = 0; i < out_width; ++i) {
                    const Texel texel = mappings[code](i, j, width, height);
                    const uint8_t* want = &image[(texel.y * width + texel.x) * 4];
                    const uint8_t* got = &chain.capture->pixels[(j * out_width + i) * 4];
                    // A channel off by more than 1 counts as a mismatch, allowing for rounding in
                    // sampling.
                    for (int k = 0; k < 4; ++k) mismatches += std::abs(want[k] - got[k]) > 1;
                }
            }
            EXPECT_EQ(mismatches, 0) << "rotation " << code;
        }
    });
}

TEST_F(FilterFrameTest, BlendingAppliesOnlyWhenEnabledAndRestoresTheState) {
    // Source alpha 128 over a cleared (zero) output with (SRC_ALPHA, DST_COLOR, ONE, ONE): the
    // colour halves when blending is on and stays when it is off.
    struct Case {
        bool blend_flag;
        bool enabled_before;
        int expected_red;
    };
    // Off with no prior state gives 200; blending on gives about 200 * 128 / 255, 100, since the
    // cleared destination adds nothing.
    const Case cases[] = {{false, false, 200}, {true, false, 100}, {true, true, 100}, {false, true, 200}};
    on_gl([&] {
        for (const Case& c : cases) {
            Chain chain;
            ASSERT_TRUE(chain.init_ok);
            chain.filter->set_blend_func_separate(6, 3, 1, 1);
            if (c.blend_flag) chain.filter->get_property_helper()->set_property("is_blend_enable", 1);
            if (c.enabled_before) {
                glEnable(GL_BLEND);
                // A distinct prior function, so the check below can tell restored state from the
                // filter's own factors.
                glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ZERO, GL_ONE);
            } else {
                glDisable(GL_BLEND);
            }
            std::vector<uint8_t> pixels;
            for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {200, 200, 200, 128});
            chain.frame(ae::test::make_texture(4, 4, pixels), ae::ROTATION_NONE);
            EXPECT_NEAR(chain.capture->pixels[0], c.expected_red, 1) << c.blend_flag << c.enabled_before;

            ae::BlendFunction after;
            // Read back after the frame: the filter must leave GL_BLEND and the function as the
            // test set them.
            ae::save_blend_state(after);
            EXPECT_EQ(after.enable, c.enabled_before);
            if (c.enabled_before) {
                EXPECT_EQ(after.src_rgb, static_cast<unsigned>(GL_ONE));
                EXPECT_EQ(after.dst_rgb, static_cast<unsigned>(GL_ZERO));
                EXPECT_EQ(after.src_alpha, static_cast<unsigned>(GL_ZERO));
                EXPECT_EQ(after.dst_alpha, static_cast<unsigned>(GL_ONE));
            }
            // Resets blending so the next case starts from its own state.
            glDisable(GL_BLEND);
        }
    });
}

TEST_F(FilterFrameTest, BlendCodesMapToFactors) {
    const unsigned expected[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                 GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                 GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ZERO};
    // Codes 0 to 10 name factors in order; 11 and any negative code fall back to GL_ZERO.
    for (int code = 0; code <= 11; ++code) EXPECT_EQ(ae::get_factor_enum(code), expected[code]) << code;
    EXPECT_EQ(ae::get_factor_enum(-3), static_cast<unsigned>(GL_ZERO));
}

TEST_F(FilterFrameTest, DisabledFilterPassesItsInputThroughStamped) {
    on_gl([] {
        Chain chain(kPassThrough, false);
        ASSERT_TRUE(chain.init_ok);
        // is_enable 0 makes the filter hand its input on unchanged.
        chain.filter->get_property_helper()->set_property("is_enable", 0);
        TextureObject* texture = ae::test::make_texture(8, 8, std::vector<uint8_t>(8 * 8 * 4));
        // The test's extra reference keeps the texture alive to inspect; a count of 1 after the
        // frame is that reference alone.
        texture->retain();
        chain.frame(texture, ae::ROTATION_NONE, 42);
        EXPECT_EQ(chain.capture->texture, texture);
        // The input is stamped with the frame's pts 42 on its way through.
        EXPECT_EQ(texture->get_timestamp(), 42);
        EXPECT_EQ(texture->get_reference_count(), 1);  // everyone else let go
        texture->release(true);
    });
}

// A filter that cannot draw (never initialised, or its shader did not build) must not reach for a
// program: with another one current, that used to crash the render thread. Its frames go on as
// they came, and the cause is logged once, not every frame.
TEST_F(FilterFrameTest, FilterWithoutAProgramPassesItsInputThroughAndSaysSoOnce) {
    // nullptr leaves the filter never initialised; the broken source makes init fail.
    const char* const fragments[] = {nullptr, "void main() { not a shader }"};
    on_gl([&] {
        ae::GLProgram* other = ae::GLProgram::create_by_shader_string(
            "attribute vec4 position; void main() { gl_Position = position; }",
            "precision lowp float; void main() { gl_FragColor = vec4(1.0); }");
        ASSERT_NE(other, nullptr);
        for (const char* fragment : fragments) {
            Chain chain(fragment, false);
            ASSERT_FALSE(chain.init_ok);
            // Another program is made current, so a filter that used the active program instead of
            // its own would draw with it.
            context->set_active_shader_program(other);
            // Capture starts after the chain is built, so only messages from the frames count.
            ae::test::LogCapture log;
            for (long long pts : {5, 6}) {
                TextureObject* texture = ae::test::make_texture(8, 8, std::vector<uint8_t>(8 * 8 * 4));
                texture->retain();
                chain.frame(texture, ae::ROTATION_NONE, pts);
                EXPECT_EQ(chain.capture->texture, texture) << (fragment ? "init failed" : "never initialised");
                EXPECT_EQ(texture->get_timestamp(), pts);
                EXPECT_EQ(texture->get_reference_count(), 1);
                texture->release(true);
            }
            EXPECT_EQ(chain.capture->updates, 2);
            // Two frames pass, but the pass-through message appears once.
            EXPECT_EQ(log.matching("has no shader program; its frames pass through").size(), 1u);
        }
        delete other;
    });
}

// A target that never becomes prepared: it needs a second input that no source feeds.
struct WaitingTarget : CaptureTarget {
    // Two inputs while only input 0 is fed, so the target never gets both and never updates.
    WaitingTarget() : CaptureTarget(false) { _input_count = 2; }
};

TEST_F(FilterFrameTest, OutputIsReleasedAtTheEndOfTheFrameWhileATargetWaits) {
    on_gl([] {
        Chain chain(kPassThrough, false);
        ASSERT_TRUE(chain.init_ok);
        auto* waiting = new WaitingTarget();
        chain.filter->add_target(waiting, 0);
        // The filter holds its own reference to waiting, so it stays valid after this release.
        waiting->release();

        chain.frame(ae::test::make_texture(8, 8, std::vector<uint8_t>(8 * 8 * 4)), ae::ROTATION_NONE);
        EXPECT_EQ(chain.capture->updates, 1);
        EXPECT_EQ(waiting->updates, 0);
        EXPECT_EQ(chain.filter->get_texture_object(), nullptr);
        // The filter's output is gone at the end of the frame, and one target update is still
        // pending.
        EXPECT_EQ(chain.filter->get_pending_target_updates(), 1);
        TextureObject* kept = waiting->get_input_textures().at(0).texture;
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->get_reference_count(), 1);  // only the waiting target holds it now
        // Removing the target drops the filter's reference, the last one to waiting.
        chain.filter->remove_target(waiting);
    });
}

// Two sources feed a two-input filter; each input is sampled through its own unit and its own
// rotation's coordinates, and the filter draws once, when the second input arrives.
TEST_F(FilterFrameTest, TwoInputFilterSamplesEachInputWithItsRotation) {
    on_gl([] {
        auto* filter = new Filter();
        // The second argument 2 makes a two-input filter sampling color_map and color_map1, each
        // at its own coordinates.
        ASSERT_TRUE(filter->init_with_fragment_shader_string(
            "precision lowp float; varying highp vec2 v_tex_coord; varying highp vec2 v_tex_coord1; "
            "uniform sampler2D color_map; uniform sampler2D color_map1; void main() { "
            "gl_FragColor = vec4(texture2D(color_map, v_tex_coord).r, texture2D(color_map1, v_tex_coord1).gb, 1.0); }",
            2));
        auto* capture = new CaptureTarget();
        filter->add_target(capture);
        Source first;
        Source second;
        first.add_target(filter);
        second.add_target(filter);
        const int width = 8;
        const int height = 6;
        const std::vector<uint8_t> image = ae::test::position_image(width, height);
        TextureObject* plain = ae::test::make_texture(width, height, image);
        TextureObject* flipped = ae::test::make_texture(width, height, image);
        first.set_texture_object(plain, ae::ROTATION_NONE);
        second.set_texture_object(flipped, ae::ROTATION_HALF_TURN);
        // The sources hold their own references, so the test's are given away.
        plain->release(true);
        flipped->release(true);

        first.proceed(true, 1);
        // One input alone does not draw.
        EXPECT_EQ(capture->updates, 0);
        second.proceed(true, 1);
        ASSERT_EQ(capture->updates, 1);
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const uint8_t* got = &capture->pixels[(j * width + i) * 4];
                const uint8_t* straight = &image[(j * width + i) * 4];
                // A half turn takes output (i, j) from input (width - 1 - i, height - 1 - j).
                const uint8_t* turned = &image[((height - 1 - j) * width + (width - 1 - i)) * 4];
                EXPECT_NEAR(got[0], straight[0], 1) << i << "," << j;
                // Red comes from the unrotated input, green from the half-turned one; blue is 200
                // in both and goes unchecked.
                EXPECT_NEAR(got[1], turned[1], 1) << i << "," << j;
            }
        }
        first.remove_all_targets();
        second.remove_all_targets();
        filter->release();
        capture->release();
    });
}

TEST_F(FilterFrameTest, FetchModeDrawsInPlaceReadingTheFramebuffer) {
    on_gl([] {
        ae::GLProgram::check_fb_fetch();
        // The header stays empty where the driver lacks framebuffer fetch, so the test is skipped
        // there.
        if (ae::GLProgram::get_fb_fetch_header().empty()) GTEST_SKIP() << "no framebuffer fetch here";
        auto* filter = new OpenFilter();
        // Must be set before init, which rewrites the shader's texture reads into fetches.
        filter->_is_fb_fetch = true;
        // Two reads, with and without blanks after the comma, both replaced by the fetched colour.
        ASSERT_TRUE(filter->init_with_fragment_shader_string(
            "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; void main() { "
            "gl_FragColor = vec4(1.0) - 0.5 * texture2D(color_map,   v_tex_coord) - 0.5 * texture2D(color_map,v_tex_coord); }",
            1));
        auto* capture = new CaptureTarget();
        filter->add_target(capture);
        Source input;
        input.add_target(filter);
        std::vector<uint8_t> pixels;
        // The output is 1 minus the input colour: 255 - 40 = 215, 255 - 80 = 175, 255 - 120 = 135.
        for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {40, 80, 120, 255});
        TextureObject* texture = ae::test::make_texture(4, 4, pixels);
        input.set_texture_object(texture, ae::ROTATION_NONE);
        input.proceed(true, 1);
        EXPECT_EQ(capture->texture, texture);  // drawn onto the input itself
        EXPECT_NEAR(capture->pixels[0], 215, 1);
        EXPECT_NEAR(capture->pixels[1], 175, 1);
        EXPECT_NEAR(capture->pixels[2], 135, 1);
        input.remove_all_targets();
        // Here the test keeps its texture reference across the frame and releases it only after
        // the source lets go.
        input.release_texture_object(true);
        texture->release(true);
        filter->release();
        capture->release();
    });
}

// Custom geometry: an attribute of four pixel centres of an 8x8 image and an index list, drawn in
// each draw mode. Custom geometry draws in place, over the input, so the output is the blue input
// with red wherever the mode drew: a triangle fills its inside, points their own pixels, a line the
// pixels between its ends, and an unknown mode nothing. Only the indexed vertices may be drawn.
TEST_F(FilterFrameTest, CustomAttributeAndIndicesDrawInEveryMode) {
    const char* vertex =
        "attribute vec2 a_point; void main() { gl_Position = vec4(a_point, 0.0, 1.0); gl_PointSize = 1.0; }";
    const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    constexpr int kSide = 8;
    // Maps a pixel index to the clip-space x or y of its centre: pixel 1 gives -0.625 and pixel 6
    // gives 0.625.
    const auto centre = [](int pixel) { return (2.0f * pixel + 1.0f) / kSide - 1.0f; };
    // Pixels (1,1), (6,1), (6,6) and (1,6), x right and y up.
    std::vector<float> points = {centre(1), centre(1), centre(6), centre(1), centre(6), centre(6), centre(1), centre(6)};
    const std::vector<uint8_t> red = {255, 0, 0, 255};
    const std::vector<uint8_t> blue = {0, 0, 255, 255};
    // What a pixel must show: 1 red, 0 blue, -1 either (a pixel centre on an edge or a line's end).
    using Expect = int (*)(int x, int y);
    struct Case {
        int mode;
        std::vector<unsigned short> indices;
        Expect expect;
    };
    const Case cases[] = {
        {0, {0, 1, 2},
         [](int x, int y) {
             // Indices 0, 1, 2 are pixels (1,1), (6,1), (6,6): inside lies strictly between the
             // three edges, and pixels on them may go either way.
             const bool inside = x > y && y > 1 && x < 6;
             const bool on_edge = !inside && x >= y && y >= 1 && x <= 6;
             return inside ? 1 : on_edge ? -1 : 0;
         }},
        {1, {0, 2}, [](int x, int y) { return static_cast<int>((x == 1 && y == 1) || (x == 6 && y == 6)); }},
        {2, {1, 2},
         [](int x, int y) {
             // Indices 1 and 2 run the line down column 6 from row 1 to row 6; the end pixels may
             // go either way.
             if (x != 6 || y < 1 || y > 6) return 0;
             return y == 1 || y == 6 ? -1 : 1;
         }},
        {3, {0, 1, 2}, [](int, int) { return 0; }},
    };
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE("draw mode " + std::to_string(c.mode));
            Chain chain(fragment, true, vertex);
            ASSERT_TRUE(chain.init_ok);
            ae::PropertyHelper* helper = chain.filter->get_property_helper();
            // Points pass as one attribute of vec2 values; the index list names which vertices are
            // drawn.
            ASSERT_TRUE(helper->set_property_attribute("a_point", ae::AttributeHandle{points.data(), 4}));
            // A copy, since the handle takes a non-const pointer.
            std::vector<unsigned short> indices = c.indices;
            ASSERT_TRUE(helper->set_property_indices(
                ae::IndicesHandle{indices.data(), static_cast<int>(indices.size())}));
            helper->draw_mode = c.mode;
            // A solid blue input; drawing happens in place over it, so unpainted pixels stay blue.
            chain.frame(ae::test::make_texture(kSide, kSide, ae::test::solid(kSide * kSide, blue[0], blue[1], blue[2], blue[3])),
                        ae::ROTATION_NONE);
            ASSERT_EQ(chain.capture->pixels.size(), static_cast<size_t>(kSide * kSide * 4));
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const int want = c.expect(x, y);
                    // Pixels whose outcome depends on rasterisation rules are skipped.
                    if (want < 0) continue;
                    const uint8_t* got = &chain.capture->pixels[static_cast<size_t>(y * kSide + x) * 4];
                    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), want ? red : blue) << "pixel " << x << "," << y;
                }
            }
        }
    });
}

}  // namespace
