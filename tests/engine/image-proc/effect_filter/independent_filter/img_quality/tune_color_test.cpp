/*
 * Checks the colour stage alone against a CPU model. reference() applies saturation, white
 * balance, hue rotation, curve, contrast and brightness, in that order, to an eight-pixel patch,
 * and the shader output must match within two levels. Settings holds the converted values the
 * model uses, while each case's Configure lambda goes through the stage's public setters, so each
 * pair also tests the setters' conversions. run() builds, draws and releases a fresh stage per
 * call on the GL thread. Its optional inspect hook reads uniforms back from the linked program
 * before release.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_quality_filter.h"
#include "support/test_support.h"
#include "tune_color_fixture.h"

namespace {

using ae::TuneColorQualityFilter;
using ae::test::CaptureTarget;

// Used to turn expected hue angles from degrees into radians.
constexpr double kPi = 3.14159265358979;

// Eight known colours; the last is translucent, as alpha must come through untouched.
const std::vector<uint8_t> kPatch = {255, 0,   0,   255, 191, 128, 64,  255, 0,   255, 0,   255, 0,   0,   255, 255,
                                     128, 128, 128, 255, 30,  200, 90,  255, 250, 240, 10,  255, 254, 1,   127, 200};

// The stage's values after conversion, as the shader receives them.
struct Settings {
    // The defaults are the neutral values. reference() skips each step whose value stays within
    // 0.001 of these.
    double brightness = 0.0;
    double contrast = 1.0;
    double saturation = 1.0;
    double temperature = 0.0;
    double tint = 0.0;
    double hue = 0.0;
    double curve_intensity = 0.0;
    // When true, the model maps red x to 1 - x, matching set_inverse_red_curve on the stage.
    bool inverse_red_curve = false;
};

// The 0.001 band decides which steps reference() skips. The stage is expected to skip the same
// ones: contrast 1.0005 leaves the frame unchanged, while 1.002 does not.
bool neutral(double value, double at) { return std::fabs(value - at) <= 0.001; }

struct Rgb {
    double r, g, b;
};

// Tint shifts the q axis by tint * 0.05226, clamps it to ±0.5226 and converts back. Temperature
// then moves each channel toward an overlay blend with (0.93, 0.54, 0): 2 * x * warm below 0.5,
// the screen form above. Temperature is the mix weight, so negative values push away from the warm
// colour.
Rgb white_balance(const Settings& s, Rgb c) {
    const double y = 0.299 * c.r + 0.596 * c.g + 0.212 * c.b;
    const double i = 0.587 * c.r - 0.274 * c.g - 0.523 * c.b;
    const double q = std::clamp(0.114 * c.r - 0.322 * c.g + 0.311 * c.b + s.tint * 0.5226 * 0.1, -0.5226, 0.5226);
    const double balanced[3] = {y + i + q, 0.956 * y - 0.272 * i - 1.105 * q, 0.621 * y - 0.647 * i + 1.702 * q};
    const double warm[3] = {0.93, 0.54, 0.0};
    double out[3];
    for (int k = 0; k < 3; ++k) {
        const double x = balanced[k];
        const double p = x < 0.5 ? 2 * x * warm[k] : 1 - 2 * (1 - x) * (1 - warm[k]);
        out[k] = x + (p - x) * s.temperature;
    }
    return {out[0], out[1], out[2]};
}

// Converts to YIQ and turns the chroma vector by -hue, keeping its length, then converts back.
// Luma stays unchanged.
Rgb rotate_hue(const Settings& s, Rgb c) {
    const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    double i = 0.595716 * c.r - 0.274453 * c.g - 0.321263 * c.b;
    double q = 0.211456 * c.r - 0.522591 * c.g + 0.31135 * c.b;
    const double chroma = std::sqrt(i * i + q * q);
    const double angle = std::atan2(q, i) - s.hue;
    i = chroma * std::cos(angle);
    q = chroma * std::sin(angle);
    return {y + 0.9563 * i + 0.6210 * q, y - 0.2721 * i - 0.6474 * q, y - 1.1070 * i + 1.7046 * q};
}

// The six steps on one pixel, each as its formula says.
std::vector<uint8_t> reference(const Settings& s, const std::vector<uint8_t>& pixels) {
    // Starting from a copy keeps each pixel's alpha, which the loop never writes.
    std::vector<uint8_t> out = pixels;
    // Clamps to 0..1 and rounds to the nearest level. The curve step quantises through it before
    // its lookup.
    const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (size_t p = 0; p < pixels.size(); p += 4) {
        Rgb c{pixels[p] / 255.0, pixels[p + 1] / 255.0, pixels[p + 2] / 255.0};
        if (!neutral(s.saturation, 1)) {
            const double l = 0.2125 * c.r + 0.7154 * c.g + 0.0721 * c.b;
            c = {l + (c.r - l) * s.saturation, l + (c.g - l) * s.saturation, l + (c.b - l) * s.saturation};
        }
        if (!neutral(s.temperature, 0) || !neutral(s.tint, 0)) c = white_balance(s, c);
        if (!neutral(s.hue, 0)) c = rotate_hue(s, c);
        if (!neutral(s.curve_intensity, 0)) {
            // The curve is read at the rounded level; the inverse red curve turns 40/255 into
            // 215/255. The curved colour is then mixed with the unrounded one by curve_intensity,
            // so 0.5 lands half way.
            const double red = s.inverse_red_curve ? 1.0 - byte(c.r) / 255.0 : byte(c.r) / 255.0;
            const Rgb curved{red, byte(c.g) / 255.0, byte(c.b) / 255.0};
            c = {c.r + (curved.r - c.r) * s.curve_intensity, c.g + (curved.g - c.g) * s.curve_intensity,
                 c.b + (curved.b - c.b) * s.curve_intensity};
        }
        if (!neutral(s.contrast, 1)) {
            c = {(c.r - 0.5) * s.contrast + 0.5, (c.g - 0.5) * s.contrast + 0.5, (c.b - 0.5) * s.contrast + 0.5};
        }
        if (!neutral(s.brightness, 0)) c = {c.r + s.brightness, c.g + s.brightness, c.b + s.brightness};
        out[p] = byte(c.r);
        out[p + 1] = byte(c.g);
        out[p + 2] = byte(c.b);
    }
    return out;
}

using Configure = std::function<void(TuneColorQualityFilter&)>;

class TuneColorStageTest : public ae::test::TuneColorTest {
protected:
    // One frame of a fresh colour stage set up by `setup` over `input` (8 x 1); render thread
    // only. `inspect` sees the stage after its draw.
    std::vector<uint8_t> run(const Configure& setup, const std::vector<uint8_t>& input = kPatch,
                             const Configure& inspect = nullptr) {
        std::vector<uint8_t> pixels;
        on_gl([&] {
            TuneColorQualityFilter* stage = TuneColorQualityFilter::create();
            ASSERT_NE(stage, nullptr);
            // Setup runs before the texture and sink are attached, so the setters act on a stage
            // that has not yet drawn.
            setup(*stage);
            ae::TextureObject* texture = ae::test::make_texture(8, 1, input);
            CaptureTarget sink;
            stage->add_target(&sink);
            stage->set_input_texture_object(texture, ae::ROTATION_NONE, 0);
            stage->update(1);
            stage->remove_target(&sink);
            pixels = sink.pixels;
            // Inspect runs after the draw and before release, while the stage's program still
            // exists.
            if (inspect) inspect(*stage);
            texture->release(true);
            stage->release();
        });
        return pixels;
    }
};

// The tolerance applies per byte, alpha included, so the translucent last pixel must keep 200.
void expect_near(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int tolerance,
                 const std::string& name) {
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t k = 0; k < actual.size(); ++k) {
        EXPECT_NEAR(actual[k], expected[k], tolerance) << name << ", pixel " << k / 4 << " channel " << k % 4;
    }
}

// Each case pairs a stage setter with the converted value the model expects, so the temperature,
// tint and hue cases also test conversion.
TEST_F(TuneColorStageTest, EachStepMatchesItsFormula) {
    struct Case {
        std::string name;
        Configure configure;
        Settings settings;
    };
    // Starts from neutral Settings and applies one change, so each case exercises a single step.
    const auto with = [](const std::function<void(Settings&)>& change) {
        Settings s;
        change(s);
        return s;
    };
    // The inverted red curve mixed in at `intensity`.
    const auto curve_case = [&with](const char* name, float intensity) {
        return Case{name,
                    [intensity](TuneColorQualityFilter& f) {
                        ae::test::set_inverse_red_curve(f);
                        f.set_curve_intensity(intensity);
                    },
                    with([intensity](Settings& s) {
                        s.curve_intensity = intensity;
                        s.inverse_red_curve = true;
                    })};
    };
    const Case cases[] = {
        {"saturation 0", [](auto& f) { f.set_saturation(0); }, with([](Settings& s) { s.saturation = 0; })},
        {"saturation 1.8", [](auto& f) { f.set_saturation(1.8f); }, with([](Settings& s) { s.saturation = 1.8; })},
        {"temperature 6000", [](auto& f) { f.set_temperature(6000); }, with([](Settings& s) { s.temperature = 0.06; })},
        {"temperature 4000", [](auto& f) { f.set_temperature(4000); }, with([](Settings& s) { s.temperature = -0.4; })},
        {"tint 50", [](auto& f) { f.set_tint(50); }, with([](Settings& s) { s.tint = 0.5; })},
        // So strong a tint pushes q to its bound.
        {"tint 2000", [](auto& f) { f.set_tint(2000); }, with([](Settings& s) { s.tint = 20; })},
        {"hue 370", [](auto& f) { f.set_hue(370); }, with([](Settings& s) { s.hue = 10 * kPi / 180; })},
        {"hue -30", [](auto& f) { f.set_hue(-30); }, with([](Settings& s) { s.hue = -30 * kPi / 180; })},
        curve_case("curve 1", 1.0f),
        curve_case("curve 0.5", 0.5f),
        {"contrast 2", [](auto& f) { f.set_contrast(2); }, with([](Settings& s) { s.contrast = 2; })},
        {"brightness -0.3", [](auto& f) { f.set_brightness(-0.3f); }, with([](Settings& s) { s.brightness = -0.3; })},
    };
    // Every case draws the full kPatch and is compared with reference() within two levels.
    for (const Case& c : cases) expect_near(run(c.configure), reference(c.settings, kPatch), 2, c.name);
}

TEST_F(TuneColorStageTest, KnownColours) {
    // Saturation 0 on pure red leaves its luma, 0.2125 * 255 = 54.2, which rounds to 54.
    const std::vector<uint8_t> grey = run([](TuneColorQualityFilter& f) { f.set_saturation(0); });
    expect_near({grey.begin(), grey.begin() + 4}, {54, 54, 54, 255}, 1, "saturation 0 on red");
    // Contrast 2 about 127.5 sends 191 to 254.5 and 64 to 0.5; within one level these give 255 and
    // 0. 128 goes to 128.5.
    const std::vector<uint8_t> steep = run([](TuneColorQualityFilter& f) { f.set_contrast(2); });
    expect_near({steep.begin() + 4, steep.begin() + 8}, {255, 128, 0, 255}, 1, "contrast 2");
}

TEST_F(TuneColorStageTest, NeutralSettingsCopyTheInput) {
    // With nothing set, the stage copies its input byte for byte.
    EXPECT_EQ(run([](TuneColorQualityFilter&) {}), kPatch);
    // 1.0005 lies within 0.001 of neutral, so no contrast step runs.
    EXPECT_EQ(run([](TuneColorQualityFilter& f) { f.set_contrast(1.0005f); }), kPatch);
    EXPECT_EQ(run([](TuneColorQualityFilter& f) {
                  // Temperature 5000 converts to 0, hue 720 wraps to 0, and curve intensity 0.0005
                  // is under the neutral band, so none of the three steps run.
                  f.set_temperature(5000);
                  f.set_hue(720);
                  f.set_curve_intensity(0.0005f);
              }),
              kPatch);
}

TEST_F(TuneColorStageTest, ContrastJustAboveNeutralIsApplied) {
    // A shift below half a level shows only where it tips a rounding: a small brightness lifts
    // 254 to 254.38, and contrast 1.002 adds the 0.25 that carries it over to 255.
    const std::vector<uint8_t> level_254 = {254, 254, 254, 255, 254, 254, 254, 255, 254, 254, 254, 255, 254, 254, 254, 255,
                                            254, 254, 254, 255, 254, 254, 254, 255, 254, 254, 254, 255, 254, 254, 254, 255};
    const auto lifted = [&](float contrast) {
        return run(
            [contrast](TuneColorQualityFilter& f) {
                f.set_brightness(0.0015f);
                f.set_contrast(contrast);
            },
            level_254)[0];
    };
    // At contrast 1 only brightness acts: 254 + 0.0015 * 255 = 254.38, which rounds down to 254.
    EXPECT_EQ(lifted(1.0f), 254);
    EXPECT_EQ(lifted(1.002f), 255);
}

TEST_F(TuneColorStageTest, ConvertedValuesReachTheShader) {
    struct Case {
        std::string name;
        Configure configure;
        const char* uniform;
        float expected;
    };
    // Temperature 0 is 5000 below neutral; -2 follows the same 0.0004 per kelvin that turns 4000
    // into -0.4.
    const Case cases[] = {
        {"temperature 5000", [](auto& f) { f.set_temperature(5000); }, "temperature", 0.0f},
        {"temperature 6000", [](auto& f) { f.set_temperature(6000); }, "temperature", 0.06f},
        {"temperature 4000", [](auto& f) { f.set_temperature(4000); }, "temperature", -0.4f},
        {"temperature 0", [](auto& f) { f.set_temperature(0); }, "temperature", -2.0f},
        {"tint 50", [](auto& f) { f.set_tint(50); }, "tint", 0.5f},
        {"hue 370", [](auto& f) { f.set_hue(370); }, "hue_adjust", float(10 * kPi / 180)},
        {"hue -30", [](auto& f) { f.set_hue(-30); }, "hue_adjust", float(-30 * kPi / 180)},
    };
    for (const Case& c : cases) {
        // The sentinel makes a failed uniform read show up as a mismatch rather than as a chance
        // zero.
        float value = 1e9f;
        run(c.configure, kPatch, [&](TuneColorQualityFilter& f) {
            // The value is read from the linked program after the draw, so it is the one the
            // shader received.
            const unsigned program = f.get_program()->get_program_id();
            glGetUniformfv(program, glGetUniformLocation(program, c.uniform), &value);
        });
        EXPECT_NEAR(value, c.expected, 1e-5) << c.name;
    }
}

TEST_F(TuneColorStageTest, DevicesBelowTheHighPassSkinTypeTurnTheStageOff) {
    // Skin type 1 is below the 2 the fixture sets. The stage must then pass even a brightness 0.5
    // frame through unchanged and log the reason.
    ae::AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_SKIN_TYPE, 1);
    ae::test::LogCapture log;
    EXPECT_EQ(run([](TuneColorQualityFilter& f) { f.set_brightness(0.5f); }), kPatch);
    EXPECT_TRUE(log.contains(":) TuneColorQualityFilter FILTER_SKIN_TYPE < HIGHPASS_GAUSS!!!"));
}

}  // namespace
