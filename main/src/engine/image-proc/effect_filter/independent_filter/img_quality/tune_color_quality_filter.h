// The colour stage of colour tuning: one pass of saturation, white balance, hue, tone curves,
// contrast and brightness. Input 0 is the image, input 1 the 256 x 1 curve texture whose texel i
// holds composite(channel(i)) per channel. Render thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter_framework/filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tone_curve.h"

namespace ae {

class TuneColorQualityFilter : public Filter {
public:
    enum Curve { CURVE_COMPOSITE, CURVE_RED, CURVE_GREEN, CURVE_BLUE, CURVE_COUNT };
    enum Uniform {
        UNIFORM_BRIGHTNESS,
        UNIFORM_CONTRAST,
        UNIFORM_SATURATION,
        UNIFORM_TEMPERATURE,
        UNIFORM_TINT,
        UNIFORM_HUE_ADJUST,
        UNIFORM_SHADOWS,
        UNIFORM_HIGHLIGHTS,
        UNIFORM_CURVE_INTENSITY,
        UNIFORM_COUNT
    };

    // Null when the shader does not build; a GL context must be current.
    static TuneColorQualityFilter* create();
    ~TuneColorQualityFilter() override;
    // Disables the stage (it then passes its input through) on devices configured below the
    // high-pass skin type, and builds the identity curves.
    bool init();

    void prepare_textures() override;
    void draw() override;

    // ---- colour steps; each value is used from the next draw on
    void set_brightness(float value) { _uniforms[UNIFORM_BRIGHTNESS].value = value; }
    void set_contrast(float value) { _uniforms[UNIFORM_CONTRAST].value = value; }
    void set_saturation(float value) { _uniforms[UNIFORM_SATURATION].value = value; }
    // A colour temperature in kelvin; 5000 is neutral.
    void set_temperature(float kelvin);
    // -200..200 maps to a tint of -2..2.
    void set_tint(float value) { _uniforms[UNIFORM_TINT].value = value / 100.0f; }
    // Degrees; whole turns drop out, the sign stays.
    void set_hue(int degrees);
    void set_curve_intensity(float value) { _uniforms[UNIFORM_CURVE_INTENSITY].value = value; }
    float uniform_value(Uniform uniform) const { return _uniforms[uniform].value; }

    // ---- tone curves
    // The number of (x, y) pairs the curve's next point array holds.
    void set_point_count(Curve curve, int count);
    // Replaces the curve by `length` floats of (x, y) pairs in levels 0..255. Nothing while the
    // curve's count is 0 or less; refused, with a log line, when the array is shorter than the
    // count says.
    void set_points(Curve curve, const float* values, size_t length);
    void update_curve(Curve curve, const CurvePoints& points);
    // Replaces all four curves from a curve file; a missing, truncated or short file changes nothing.
    void load_curve_file(const std::string& path);
    void parse_curve_file(const uint8_t* data, size_t size);

    // Null until a texture could be fetched; ready once it holds all four curves.
    TextureObject* curve_texture() const { return _curve_texture; }
    bool is_curve_ready() const { return _curve_ready; }

private:
    struct UniformSlot {
        const char* name;
        float value;
        int location;
    };

    void _build_curve_texture();

    // Output level per input level 0..255; empty while the curve has fewer than two points.
    std::array<std::vector<double>, CURVE_COUNT> _levels;
    std::array<int, CURVE_COUNT> _point_counts{};
    TextureObject* _curve_texture = nullptr;
    bool _curve_ready = false;
    std::array<UniformSlot, UNIFORM_COUNT> _uniforms{{{"brightness", 0.0f, -1},
                                                      {"contrast", 1.0f, -1},
                                                      {"saturation", 1.0f, -1},
                                                      {"temperature", 0.0f, -1},
                                                      {"tint", 0.0f, -1},
                                                      {"hue_adjust", 0.0f, -1},
                                                      {"shadows", 0.0f, -1},
                                                      {"highlights", 0.0f, -1},
                                                      {"curve_intensity", 0.0f, -1}}};
};

}  // namespace ae
