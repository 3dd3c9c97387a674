/*
 * Builds the colour stage of colour tuning. init compiles the one-pass shader, looks up where each
 * uniform slot lives in the program, and seeds all four tone curves with the identity. The setters
 * only write slot values, and draw pushes every slot to the program on each frame. A curve change
 * resamples that curve into 256 output levels in _levels and rebuilds the 256 x 1 curve texture,
 * which prepare_textures binds as input 1 only after an upload has succeeded. For a curve,
 * set_point_count must come before set_points, because the stored count decides how many pairs are
 * read.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_quality_filter.h"

#include <fstream>
#include <iterator>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_shaders.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// The skin type from which the device runs the high-pass beauty path; below it colour tuning is off.
constexpr int kHighpassGaussSkinType = 2;

}  // namespace

TuneColorQualityFilter* TuneColorQualityFilter::create() { return create_initialised_filter<TuneColorQualityFilter>(); }

TuneColorQualityFilter::~TuneColorQualityFilter() {
    if (_curve_texture) _curve_texture->release(true);
}

bool TuneColorQualityFilter::init() {
    // With framebuffer fetch the stage draws onto its input in place: no output texture is needed.
    _is_fb_fetch = !GLProgram::get_fb_fetch_header().empty();
    if (!init_with_fragment_shader_string(tune_color_fragment_shader(), 2)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "TuneColorQualityFilter init_with_fragment_shader_string error!!!\n");
        return false;
    }
    if (AREngineConfigs::get_instance()->get_config_int(CFG_FILTER_SKIN_TYPE) < kHighpassGaussSkinType) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "TuneColorQualityFilter FILTER_SKIN_TYPE < HIGHPASS_GAUSS!!!\n");
        set_is_enable(0);
    }
    // The locations are looked up once, here, after the program has built; draw relies on them for
    // every frame.
    for (UniformSlot& uniform : _uniforms) uniform.location = _program->get_uniform_location(uniform.name);
    // Input 1 stays empty until the curve texture has been uploaded; prepare_textures then binds
    // it.
    set_input_texture_object(nullptr, true, ROTATION_NONE, 1);
    const CurvePoints identity = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    // Each update_curve call tries to rebuild the texture. Only the fourth call, for blue, finds
    // all four level arrays filled, so only that call uploads.
    for (int curve = CURVE_COMPOSITE; curve < CURVE_COUNT; ++curve) update_curve(static_cast<Curve>(curve), identity);
    return true;
}

void TuneColorQualityFilter::prepare_textures() {
    // While no upload has succeeded, input 1 keeps the empty slot that init set.
    if (_curve_texture && _curve_ready) set_input_texture_object(_curve_texture, true, ROTATION_NONE, 1);
    Filter::prepare_textures();
}

void TuneColorQualityFilter::draw() {
    for (const UniformSlot& uniform : _uniforms) _program->set_uniform_value(uniform.location, uniform.value);
    Filter::draw();
}

void TuneColorQualityFilter::set_temperature(float kelvin) {
    // For 3000 K the shift is -2000, giving -0.8; for 8000 K the shift is 3000, giving 0.18; 2000
    // K gives -1.2. The shader uses this value to mix between the balanced and the warmed colour.
    const double shift = kelvin - 5000.0;
    // Warming (below 5000 K) is steeper than cooling, so both ends of 2000..8000 K stay usable.
    _uniforms[UNIFORM_TEMPERATURE].value = static_cast<float>(kelvin < 5000.0f ? shift * 0.0004 : shift * 0.00006);
}

void TuneColorQualityFilter::set_hue(int degrees) {
    // C++ % keeps the sign, so -370 becomes -10 and then about -0.1745 radians.
    _uniforms[UNIFORM_HUE_ADJUST].value = static_cast<float>(degrees % 360) * 3.1415927f / 180.0f;
}

void TuneColorQualityFilter::set_point_count(Curve curve, int count) { _point_counts[curve] = count; }

void TuneColorQualityFilter::set_points(Curve curve, const float* values, size_t length) {
    const int count = _point_counts[curve];
    if (!values || count <= 0) return;
    // The array holds length / 2 pairs. For example, a count of 3 needs 6 floats, so a length of 5
    // (2 pairs) is refused.
    if (length / 2 < static_cast<size_t>(count)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
               "TuneColorQualityFilter curve %d: %zu values cannot hold %d points; the curve is kept\n",
               static_cast<int>(curve), length,
               count);
        return;
    }
    // Only `count` pairs are converted; any floats past them are ignored.
    update_curve(curve, curve_points_from_levels(values, static_cast<size_t>(count)));
}

void TuneColorQualityFilter::update_curve(Curve curve, const CurvePoints& points) {
    _levels[curve] = sample_tone_curve(points);
    _build_curve_texture();
}

void TuneColorQualityFilter::load_curve_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    // The whole file is read into memory before it is parsed.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    parse_curve_file(bytes.data(), bytes.size());
}

void TuneColorQualityFilter::parse_curve_file(const uint8_t* data, size_t size) {
    std::array<CurvePoints, 4> curves;
    // If parsing fails, all four curves and the texture stay as they were.
    if (!ae::parse_curve_file(data, size, curves)) return;
    // All four curves are resampled before a single texture rebuild, rather than one rebuild per
    // curve.
    for (int curve = CURVE_COMPOSITE; curve < CURVE_COUNT; ++curve) _levels[curve] = sample_tone_curve(curves[curve]);
    _build_curve_texture();
}

void TuneColorQualityFilter::_build_curve_texture() {
    // A curve without two distinct points leaves the texture as it was until all four are whole.
    for (const std::vector<double>& levels : _levels) {
        if (levels.empty()) return;
    }
    // 256 texels of 4 RGBA bytes each.
    std::array<uint8_t, 1024> texels;
    fill_curve_texels(_levels[CURVE_COMPOSITE], _levels[CURVE_RED], _levels[CURVE_GREEN], _levels[CURVE_BLUE], texels);
    // If the upload fails, _curve_ready keeps whatever value it had before.
    if (upload_rgba_texture(texels.data(), 256, 1, _curve_texture)) _curve_ready = true;
}

}  // namespace ae
