/*
 * Compares MergeFilter, rendered on the GL thread over tiny 4 x 4 inputs, pixel by pixel with the
 * CPU model in merge_reference.h. MergeInputs builds one fixed set of frame, smoothed, variance
 * and face-mask images. run uploads the given images to the pass's input slots, renders one frame
 * and returns the captured bytes. expect_reference then evaluates complex_pixel with the filter's
 * own settings. Filters made with create(1) take all four images, and those made with create(0)
 * take a frame and a coefficient image. Each case edits settings or loads look-up bytes first, and
 * separate tests check which uploads are accepted and when use_lut turns on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/merge_filter.h"
#include "filter_fixture.h"
#include "merge_reference.h"

namespace {

using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;
using merge_reference::Colour;
using merge_reference::Image;

// The output has the size of the inputs, which the reference model needs so that each output pixel
// reads its own texel.
constexpr int kSide = 4;
constexpr int kPixels = kSide * kSide;

Image image_of(const std::vector<uint8_t>& rgba) { return Image{kSide, kSide, rgba}; }

// Sixteen prepared pixels: skin of rising brightness (the first too dark to smooth), its smoothed
// copy a little brighter, a rising variance, and face-mask texels that pick each mask branch.
struct MergeInputs {
    Image frame, smoothed, variance, mask;

    MergeInputs() {
        std::vector<uint8_t> s, m, v, k;
        // Red, green, blue of the mask texels: red 0.6 with blue 0.3 (smooth mask 0.7), blue below
        // the threshold (0.6), red under the default (0.5), green 0.3 under the default (0.5),
        // green 0.8 over it, and no mask at all.
        const uint8_t mask_texels[][3] = {{153, 77, 77}, {153, 0, 1},   {102, 0, 0},  {0, 77, 0},
                                          {200, 204, 0}, {0, 0, 0},     {255, 255, 255}, {153, 77, 77}};
        for (int i = 0; i < kPixels; ++i) {
            // Pixel 0 has red 60; the others rise by 8 from 128 at i = 1 to 240 at i = 15, with
            // green at 3/4 of red and blue at 5/8.
            const int r = i == 0 ? 60 : 120 + 8 * i;
            s.insert(s.end(), {uint8_t(r), uint8_t(r * 3 / 4), uint8_t(r * 5 / 8), 255});
            // The smoothed copy adds 30 - i to red, so pixel 15 reaches exactly 255 and nothing
            // wraps; pixel 1 becomes (157, 116, 92).
            m.insert(m.end(), {uint8_t(r + 30 - i), uint8_t(r * 3 / 4 + 20), uint8_t(r * 5 / 8 + 12), 255});
            // Variance rises by 9 per pixel up to 135 at i = 15, so the model's weight 1 - var /
            // (var + 0.1) falls across the image.
            const uint8_t var = uint8_t(i * 9);
            v.insert(v.end(), {var, uint8_t(var / 2), uint8_t(var / 3), 255});
            // The eight texels repeat, so each mask branch shows up on two pixels.
            const uint8_t* t = mask_texels[i % 8];
            k.insert(k.end(), {t[0], t[1], t[2], 255});
        }
        // The comma operators make this a single statement that assigns all four images.
        frame = image_of(s), smoothed = image_of(m), variance = image_of(v), mask = image_of(k);
    }
};

class MergeStageTest : public ae::test::FilterGLTest {
protected:
    // One frame of the pass over the prepared inputs: what it hands on, row 0 first.
    std::vector<uint8_t> run(MergeFilter* merge, const std::vector<const Image*>& inputs) {
        // Inputs go to slots 0, 1, 3 and 4 in order, so slot 2 is never bound here; a two-image
        // run binds only slots 0 and 1.
        static const int kIndices[] = {0, 1, 3, 4};
        CaptureTarget sink;
        merge->add_target(&sink);
        std::vector<TextureObject*> textures;
        for (size_t i = 0; i < inputs.size(); ++i) {
            textures.push_back(make_texture(kSide, kSide, inputs[i]->pixels));
            merge->set_input_texture_object(textures.back(), ae::ROTATION_NONE, kIndices[i]);
        }
        merge->update(1);
        // The sink is a local, so it is detached before it is destroyed.
        merge->remove_all_targets();
        for (TextureObject* texture : textures) texture->release(true);
        return sink.pixels;
    }
    std::vector<uint8_t> run_complex(MergeFilter* merge) {
        return run(merge, {&in.frame, &in.smoothed, &in.variance, &in.mask});
    }
    // Each colour channel may differ from the model by 3 levels, and alpha must be exactly 255.
    static void expect_reference(const std::vector<uint8_t>& out, const MergeInputs& in,
                                 const MergeFilter::Settings& settings, int use_lut) {
        ASSERT_EQ(out.size(), size_t(kPixels) * 4);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const Colour want = merge_reference::complex_pixel(in.frame, in.smoothed, in.variance, in.mask, x,
                                                                   y, settings, use_lut);
                const uint8_t* got = &out[(y * kSide + x) * 4];
                EXPECT_NEAR(got[0], want.r * 255, 3) << "pixel " << x << "," << y;
                EXPECT_NEAR(got[1], want.g * 255, 3) << "pixel " << x << "," << y;
                EXPECT_NEAR(got[2], want.b * 255, 3) << "pixel " << x << "," << y;
                EXPECT_EQ(got[3], 255);
            }
        }
    }

    MergeInputs in;
};

TEST(MergeReference, MaskChannelsGiveTheirWeights) {
    using merge_reference::smooth_mask;
    using merge_reference::whiten_mask;
    // Red 0.6 beats the default 0.5 and blue 0.3 is present, giving 1 - 0.3 = 0.7. Blue 0.005 is
    // under 0.008, so red 0.6 is used. Red 0.4 is not above the default, so 0.5 stays.
    EXPECT_NEAR(smooth_mask({0.6, 0, 0.3}, 0.5), 0.7, 1e-9);
    EXPECT_NEAR(smooth_mask({0.6, 0, 0.005}, 0.5), 0.6, 1e-9);
    EXPECT_NEAR(smooth_mask({0.4, 0, 0.3}, 0.5), 0.5, 1e-9);
    // Green 0.3 does not beat the default 0.5, which is kept; green 0.8 does, and is returned.
    EXPECT_NEAR(whiten_mask({0, 0.3, 0}, 0.5), 0.5, 1e-9);
    EXPECT_NEAR(whiten_mask({0, 0.8, 0}, 0.5), 0.8, 1e-9);
}

struct ComplexCase {
    const char* name;
    // adjust edits a fresh filter's settings in place before the frame is run.
    void (*adjust)(MergeFilter::Settings&);
};

TEST_F(MergeStageTest, ComplexPassMatchesTheCpuModel) {
    const ComplexCase cases[] = {
        {"defaults: smoothing and sharpening", [](MergeFilter::Settings&) {}},
        {"whiten 0.05 is still off", [](MergeFilter::Settings& s) { s.whiten = 0.05f; }},
        {"logarithmic whitening by the mask", [](MergeFilter::Settings& s) { s.whiten = 0.6f; }},
        {"logarithmic whitening everywhere",
         [](MergeFilter::Settings& s) {
             s.whiten = 0.6f;
             s.use_face_mask_to_whiten = 0;
         }},
        {"smoothing without the mask, sharper",
         [](MergeFilter::Settings& s) {
             s.smooth = 1.0f;
             s.sharpness = 1.0f;
             s.use_face_mask_to_smooth = 0;
         }},
        {"higher default masks",
         [](MergeFilter::Settings& s) {
             s.whiten = 0.9f;
             s.default_smooth_mask_value = 0.9f;
             s.default_whiten_mask_value = 0.9f;
         }},
    };
    on_gl([&] {
        // A fresh filter per case keeps one case's settings from leaking into the next. The model
        // reads the same settings object, so the defaults need no copy here.
        for (const ComplexCase& c : cases) {
            SCOPED_TRACE(c.name);
            MergeFilter* merge = MergeFilter::create(1);
            ASSERT_NE(merge, nullptr);
            c.adjust(merge->settings);
            // No look-up bytes are loaded, so the model is asked for use_lut 0.
            expect_reference(run_complex(merge), in, merge->settings, 0);
            merge->release();
        }
    });
}

TEST_F(MergeStageTest, AllIntensitiesZeroOrNeutralCoefficientsReturnTheFrame) {
    on_gl([&] {
        MergeFilter* complex = MergeFilter::create(1);
        ASSERT_NE(complex, nullptr);
        // Smooth 0 makes the blend weight 0, sharpness 0 mixes in none of the high-pass lift, and
        // whiten 0 is at most 0.05, so the model returns the frame unchanged.
        complex->settings.smooth = 0.0f;
        complex->settings.sharpness = 0.0f;
        complex->settings.whiten = 0.0f;
        const std::vector<uint8_t> out = run_complex(complex);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], in.frame.pixels[i], 1) << "byte " << i;
        complex->release();

        // a = 1, b = 0 everywhere: the rebuild is the frame itself.
        MergeFilter* simple = MergeFilter::create(0);
        ASSERT_NE(simple, nullptr);
        const Image neutral = image_of(ae::test::solid(kPixels, 0, 0, 0, 255));
        const std::vector<uint8_t> rebuilt = run(simple, {&in.frame, &neutral});
        for (size_t i = 0; i < rebuilt.size(); ++i) EXPECT_NEAR(rebuilt[i], in.frame.pixels[i], 1) << "byte " << i;
        simple->release();
    });
}

TEST_F(MergeStageTest, SimplePassRebuildsTheGuidedResultAndWhitens) {
    // b = 0.2 grey and a = 0.5: half the colour plus 0.2.
    const Image coefficients = image_of(ae::test::solid(kPixels, 51, 51, 51, 128));
    on_gl([&] {
        for (float whiten : {0.0f, 0.05f, 0.5f}) {
            SCOPED_TRACE(whiten);
            MergeFilter* simple = MergeFilter::create(0);
            ASSERT_NE(simple, nullptr);
            simple->settings.whiten = whiten;
            const std::vector<uint8_t> out = run(simple, {&in.frame, &coefficients});
            ASSERT_EQ(out.size(), size_t(kPixels) * 4);
            for (int i = 0; i < kPixels; ++i) {
                const Colour s = in.frame.at(i % kSide, i / kSide);
                // a is 128 / 255, about 0.502, from the coefficient image's alpha; b is 51 / 255 =
                // 0.2 from its colour. Pixel 1's red gives 0.502 * 0.502 + 0.2, about 0.452 or 115
                // levels.
                const double a = 128 / 255.0, b = 0.2;
                Colour want{a * s.r + b, a * s.g + b, a * s.b + b};
                // Whiten 0.05 is not above the threshold, so only 0.5 adds the log curve, with the
                // frame colour as the skin reference.
                if (whiten > 0.05f) want = merge_reference::log_curve(want, s, whiten);
                EXPECT_NEAR(out[i * 4 + 0], want.r * 255, 3) << "pixel " << i;
                EXPECT_NEAR(out[i * 4 + 1], want.g * 255, 3) << "pixel " << i;
                EXPECT_NEAR(out[i * 4 + 2], want.b * 255, 3) << "pixel " << i;
            }
            simple->release();
        }
    });
}

TEST_F(MergeStageTest, LookUpWhiteningWaitsForAllThreeTextures) {
    const std::vector<uint8_t> lut = merge_reference::test_lut_bytes();
    const std::vector<uint8_t> gray(MergeFilter::kGrayWidth * 4, 128);
    const std::vector<uint8_t> skin(MergeFilter::kSkinSide * MergeFilter::kSkinSide * 4, 128);
    on_gl([&] {
        MergeFilter* merge = MergeFilter::create(1);
        ASSERT_NE(merge, nullptr);
        merge->settings.whiten = 0.6f;
        // disable_complex_whiten = 1 sends the model's look-up branch to a single test_lut mix, so
        // the flat grey and skin tables never enter the expected values.
        merge->settings.lut_allowed = 1;
        merge->settings.disable_complex_whiten = 1;

        ASSERT_TRUE(merge->set_lut_bytes(lut.data(), lut.size()));
        // A 512 x 512 table holds 64^3 = 262144 entries, hence 64 levels.
        EXPECT_FLOAT_EQ(merge->get_lut_dimension(), 64.0f);
        ASSERT_TRUE(merge->set_gray_curve_bytes(gray.data(), gray.size()));
        // The look-up and gray curve alone are not enough, so the pass keeps the logarithmic
        // curve.
        EXPECT_EQ(merge->use_lut(), 0);
        expect_reference(run_complex(merge), in, merge->settings, 0);

        ASSERT_TRUE(merge->set_skin_lut_bytes(skin.data(), skin.size()));
        // The skin look-up completes the set, and with lut_allowed on, the pass switches to the
        // look-up.
        EXPECT_EQ(merge->use_lut(), 1);
        expect_reference(run_complex(merge), in, merge->settings, 1);

        // Not allowed by the skin filter: the curve again, whatever is loaded.
        merge->settings.lut_allowed = 0;
        EXPECT_EQ(merge->use_lut(), 0);
        merge->release();
    });
}

TEST_F(MergeStageTest, FullLookUpWhiteningMatchesTheCpuModel) {
    const std::vector<uint8_t> lut = merge_reference::test_lut_bytes();
    const std::vector<uint8_t> gray = merge_reference::test_gray_curve_bytes();
    const std::vector<uint8_t> skin = merge_reference::test_skin_lut_bytes();
    on_gl([&] {
        for (int by_mask : {1, 0}) {
            SCOPED_TRACE(by_mask);
            MergeFilter* merge = MergeFilter::create(1);
            ASSERT_NE(merge, nullptr);
            merge->settings.whiten = 0.8f;
            merge->settings.lut_allowed = 1;
            // by_mask 1 scales the look-up whitening by the whiten mask; 0 applies it with a mask
            // of 1 everywhere.
            merge->settings.use_face_mask_to_whiten = by_mask;
            ASSERT_TRUE(merge->set_lut_bytes(lut.data(), lut.size()));
            ASSERT_TRUE(merge->set_gray_curve_bytes(gray.data(), gray.size()));
            ASSERT_TRUE(merge->set_skin_lut_bytes(skin.data(), skin.size()));
            ASSERT_EQ(merge->use_lut(), 1);
            // The model reads disable_complex_whiten from the filter's settings as well, so it
            // takes the same whitening branch as the pass.
            expect_reference(run_complex(merge), in, merge->settings, 1);
            merge->release();
        }
    });
}

TEST_F(MergeStageTest, ShortOrEmptyLookUpBytesAreRefused) {
    const std::vector<uint8_t> lut = merge_reference::test_lut_bytes();
    on_gl([&] {
        MergeFilter* merge = MergeFilter::create(1);
        ASSERT_NE(merge, nullptr);
        // A buffer one byte short, a null pointer, and a gray curve of 255 texels are each
        // refused.
        EXPECT_FALSE(merge->set_lut_bytes(lut.data(), lut.size() - 1));
        EXPECT_FALSE(merge->set_lut_bytes(nullptr, lut.size()));
        EXPECT_FALSE(merge->set_gray_curve_bytes(lut.data(), 255 * 4));
        // An upload width of 0.5 makes the same full-size bytes fail as well.
        merge->settings.lut_upload_width = 0.5f;
        EXPECT_FALSE(merge->set_lut_bytes(lut.data(), lut.size()));
        merge->settings.lut_allowed = 1;
        // Only refused uploads were made, so nothing is loaded and allowing look-ups still leaves
        // use_lut at 0.
        EXPECT_EQ(merge->use_lut(), 0);

        // A smaller look-up takes a texture of its own size.
        merge->settings.lut_upload_width = 64.0f;
        merge->settings.lut_upload_height = 64.0f;
        EXPECT_TRUE(merge->set_lut_bytes(lut.data(), 64 * 64 * 4));
        // 64 x 64 texels hold 16^3 = 4096 entries, hence 16 levels.
        EXPECT_FLOAT_EQ(merge->get_lut_dimension(), 16.0f);
        merge->release();

        MergeFilter* simple = MergeFilter::create(0);
        ASSERT_NE(simple, nullptr);
        // A filter made with create(0) refuses skin look-up bytes.
        EXPECT_FALSE(simple->set_skin_lut_bytes(lut.data(), lut.size()));
        simple->release();
    });
}

}  // namespace
