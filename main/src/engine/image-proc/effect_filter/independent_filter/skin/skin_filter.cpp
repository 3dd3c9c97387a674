/*
 * Builds and drives a group of filter stages that smooth, whiten and sharpen skin. init creates
 * the stages, wires them into one of two graphs chosen by _complex(), then registers the
 * properties. The guided graph runs head copy, guided smoother and merge, with face cover stages
 * after the merge. The complex graph adds high-pass, variance blur and face mask inputs to the
 * merge and ends at the merge. Settings and lookup sources are kept on the filter as well as
 * pushed to the merge pass, so switch_skin_type can rebuild merge and smoother, restore them and
 * reattach the group's outside targets.
 */
#include "engine/image-proc/effect_filter/independent_filter/skin/skin_filter.h"

#include <algorithm>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/face_mask_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/guided_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/highpass_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/mean_blur_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/merge_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/lut_lookup.h"
#include "engine/image-proc/effect_filter/makeup_common/face_cover_filter.h"
#include "engine/image-proc/effect_filter/makeup_common/gpu_renderer_name.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "engine/image-proc/filter_mgr/tex2d_filter.h"

namespace ae {

namespace {

// Box size for every mean blur this file makes.
constexpr int kBoxSize = 4;
constexpr float kSixth = 1.0f / 6.0f;
// Low-grade GPUs whiten through the look-up alone.
constexpr int kLightWhitenGrade = 7;

// Reads an integer engine setting by id.
int config(int id) { return AREngineConfigs::get_instance()->get_config_int(id); }

// Detaches, releases and nulls a stage, so the create helpers, which test for null, build it
// again.
template <typename T>
void drop(T*& stage) {
    if (!stage) return;
    stage->remove_all_targets();
    stage->release();
    stage = nullptr;
}

void set_scale(Filter* stage, float scale) { stage->set_texture_scale(scale, scale); }

// A single-pass guided filter with the given window, or null when creation fails.
GuidedFilter* guided(int winsize) {
    GuidedFilter* stage = GuidedFilter::create(GuidedFilter::kSinglePass);
    if (stage) stage->set_winsize(winsize);
    return stage;
}

MeanBlurFilter* box_blur(float scale) {
    MeanBlurFilter* stage = MeanBlurFilter::create(kBoxSize);
    if (stage) set_scale(stage, scale);
    return stage;
}

}  // namespace

SkinFilter* SkinFilter::create() { return create_initialised_filter<SkinFilter>(); }

// A negative configured type would build a box-blur smoother wired as the guided graph; it is
// read as the default type instead.
SkinFilter::SkinFilter()
    : _skin_type(config(CFG_FILTER_SKIN_TYPE) < 0 ? 1 : config(CFG_FILTER_SKIN_TYPE)),
      _whiten_type(config(CFG_FILTER_WHITEN_TYPE)),
      _built_type(_skin_type) {}

// Releases each stage that exists; stages dropped during a switch are already null.
SkinFilter::~SkinFilter() {
    for (Filter* stage : {_head_copy, _smoother, static_cast<Filter*>(_highpass), _variance_blur,
                          static_cast<Filter*>(_merge), static_cast<Filter*>(_face_cover), _half_copy, _full_copy,
                          _second_guided, static_cast<Filter*>(_face_mask)}) {
        if (stage) stage->release();
    }
}

bool SkinFilter::init() {
    if (!FilterGroup::init()) return false;
    // This GPU is forced to the Gaussian smoother, type 2, and _built_type records the type after
    // that override.
    if (gpu_renderer_name() == kGaussianOnlyGpu) _skin_type = 2;
    _built_type = _skin_type;
    // On failure init stops before any wiring or property registration.
    if (!_create_filters()) return false;
    _connect_filters();
    _register_properties();
    _configure_mask_properties();
    _register_face_cover_properties();
    return true;
}

bool SkinFilter::_create_smoother() {
    switch (_skin_type) {
        // Types 0 and 1 use guided smoothing with window 3 or 2, plus the second guided stage that
        // the guided graph feeds into the face cover. They return before the high-pass, variance
        // and mask stages.
        case 0:
        case 1:
            _smoother = guided(_skin_type == 0 ? 3 : 2);
            if (!_second_guided) _second_guided = GuidedFilter::create(GuidedFilter::kSinglePass);
            if (!_smoother || !_second_guided) return false;
            return true;
        case 2:
            _smoother = GaussianBlurFilter::create(GaussianBlurFilter::kDefaultRadius, GaussianBlurFilter::kDefaultSigma);
            break;
        default:
            _smoother = MeanBlurFilter::create(kBoxSize);
            break;
    }
    // Each is made only once, so a later rebuild reuses it.
    if (!_highpass) _highpass = HighpassFilter::create();
    if (!_variance_blur) _variance_blur = box_blur(0.25f);
    if (!_face_mask) _face_mask = FaceMaskFilter::create();
    return _smoother && _highpass && _variance_blur && _face_mask;
}

bool SkinFilter::_create_merge() {
    // The merge program kind follows _complex(); the mask and lookup settings are copied from the
    // filter, so a rebuilt pass starts from the last values set.
    _merge = MergeFilter::create(_complex() ? 1 : 0);
    if (!_merge) return false;
    _merge->settings.lut_allowed = _whiten_type == 0 ? 1 : 0;
    // Whiten type 0 halves the whiten input: 0.8 becomes 0.4 in set_white_intensity.
    _white_factor = _whiten_type == 0 ? 0.5f : 1.0f;
    // GPU grades 7 and below keep whitening to the lookup.
    if (config(CFG_GPU_GRADE) <= kLightWhitenGrade) _merge->settings.disable_complex_whiten = 1;
    _merge->settings.lut_upload_width = _lut_upload_width;
    _merge->settings.lut_upload_height = _lut_upload_height;
    // Only the complex program reads the mask settings; a rebuilt pass takes the ones last set.
    _merge->settings.default_smooth_mask_value = _default_smooth_mask_value;
    _merge->settings.default_whiten_mask_value = _default_whiten_mask_value;
    _merge->settings.use_face_mask_to_smooth = _use_face_mask_to_smooth;
    _merge->settings.use_face_mask_to_whiten = _use_face_mask_to_whiten;
    return true;
}

bool SkinFilter::_create_filters() {
    _head_copy = Tex2DFilter::create();
    if (!_head_copy) return false;
    // Type 0 copies the input at a quarter size, the other types at a sixth.
    set_scale(_head_copy, _skin_type == 0 ? 0.25f : kSixth);
    if (!_create_smoother() || !_create_merge()) return false;
    _half_copy = Tex2DFilter::create();
    _full_copy = Tex2DFilter::create();
    _face_cover = FaceCoverFilter::create();
    if (!_half_copy || !_full_copy || !_face_cover) return false;
    // The half copy feeds the face cover's blur input; face_cover/texel_scale can change this
    // scale later.
    set_scale(_half_copy, 0.5f);
    return true;
}

void SkinFilter::_connect_filters() {
    add_filter(_head_copy);
    _head_copy->add_target(_smoother);
    Filter* exit = nullptr;
    // Merge inputs here are 0 face cover, 1 smoother, 3 variance blur of the high-pass and 4 face
    // mask. The face cover takes the full copy on input 1 and the half-size smoother output on
    // input 2. All of these start enabled except the half copy.
    if (_complex()) {
        _face_cover->set_blur_type(1);
        add_filter(_face_cover);
        add_filter(_full_copy);
        _face_cover->add_target(_merge, 0);
        _full_copy->add_target(_face_cover, 1);
        _smoother->add_target(_half_copy, 0);
        _half_copy->add_target(_face_cover, 2);
        _smoother->add_target(_merge, 1);
        _half_copy->set_is_enable(0);
        _full_copy->set_is_enable(1);
        _face_cover->set_is_enable(1);
        add_filter(_face_mask);
        _head_copy->add_target(_highpass);
        _smoother->add_target(_highpass, 1);
        _highpass->add_target(_variance_blur);
        _variance_blur->add_target(_merge, 3);
        _face_mask->add_target(_merge, 4);
        exit = _merge;
    } else {
        // Here the merge takes only the smoother on input 1. Its output feeds the face cover
        // directly on 0, through the full copy on 1, and through the half copy and second guided
        // stage on 2. These four stages start disabled until face_cover/is_enable turns them on.
        add_filter(_merge);
        _smoother->add_target(_merge, 1);
        _face_cover->set_blur_type(0);
        static_cast<GuidedFilter*>(_second_guided)->set_winsize(_skin_type == 0 ? 3 : 2);
        _merge->add_target(_half_copy);
        _half_copy->add_target(_second_guided);
        _merge->add_target(_face_cover, 0);
        _merge->add_target(_full_copy, 0);
        _full_copy->add_target(_face_cover, 1);
        _second_guided->add_target(_face_cover, 2);
        static_cast<GuidedFilter*>(_second_guided)->set_smooth(1.0f);
        for (Filter* stage : {_half_copy, _full_copy, static_cast<Filter*>(_face_cover), _second_guided}) {
            stage->set_is_enable(0);
        }
        exit = _face_cover;
    }
    // The exit stage is the merge for the complex graph and the face cover otherwise.
    _set_terminal_filter(exit);
    // The complex graph caps smoothing at 0.5, so 0.8 carried over becomes 0.5; the stored
    // settings are then pushed into the new stages.
    if (_complex()) _smooth = std::min(_smooth, 0.5f);
    set_smooth_intensity(_smooth);
    _merge->settings.whiten = _white;
    _merge->settings.sharpness = _sharpness;
}

void SkinFilter::_disconnect_filters() {
    // Clears only the links _connect_filters made from these stages; the merge and smoother lose
    // theirs when switch_skin_type drops them.
    for (Filter* stage : {_head_copy, _half_copy, _full_copy, static_cast<Filter*>(_face_cover)}) {
        stage->remove_all_targets();
    }
    if (_complex()) {
        for (Filter* stage : {static_cast<Filter*>(_highpass), _variance_blur, static_cast<Filter*>(_face_mask)}) {
            if (stage) stage->remove_all_targets();
        }
    } else if (_second_guided) {
        _second_guided->remove_all_targets();
    }
}

void SkinFilter::set_smooth_intensity(float value) {
    _smooth = value;
    // The complex merge does the smoothing itself; in the guided graph the smoother does.
    if (_complex()) {
        _merge->settings.smooth = value;
    } else {
        static_cast<GuidedFilter*>(_smoother)->set_smooth(value);
    }
}

void SkinFilter::set_white_intensity(float value) {
    // The value is scaled by the whiten factor set in _create_merge.
    _white = value * _white_factor;
    _merge->settings.whiten = _white;
}

void SkinFilter::set_sharpness_intensity(float value) {
    _sharpness = value;
    _merge->settings.sharpness = value;
}

void SkinFilter::_reload_merge_textures() {
    // Only sources that were set are reloaded.
    if (!_lut_path.empty()) _merge->load_lut_path(_lut_path);
    if (!_gray_path.empty()) _merge->load_gray_curve_path(_gray_path);
    if (!_skin_path.empty()) _merge->load_skin_lut_path(_skin_path);
    if (!_lut_bytes.empty()) _merge->set_lut_bytes(_lut_bytes.data(), _lut_bytes.size());
}

void SkinFilter::_register_properties() {
    register_property("intensity_smooth", _smooth,
                      "The smooth adjustment of the image.The range is from 0.0 up to 1.0, with 0.5 as the default.",
                      [this](float& value) {
                          // The complex graph halves the property, so 1.0 gives 0.5, in line with
                          // the cap in _connect_filters; the face cover correction gets the same
                          // value.
                          const float used = _complex() ? value / 2.0f : value;
                          set_smooth_intensity(used);
                          _face_cover->set_correction(0, used);
                      });
    register_property("intensity_white", _white,
                      "The whiten adjustment of the image.The range is from 0.0 up to 1.0, with 0.5 as the default.",
                      [this](float& value) {
                          set_white_intensity(value);
                          _face_cover->set_correction(1, value);
                      });
    register_property(
        "intensity_sharpness", _sharpness,
        "The sharpness adjustment of the image.The range is from 0.0 up to 1.0, with 0.55 as the default.",
        [this](float& value) { set_sharpness_intensity(value); });
    register_property("res_path", std::string(), "lut texture resource path", [this](std::string& path) {
        // Lookup sources apply only with whiten type 0; the path is kept for a rebuilt merge pass.
        if (_whiten_type != 0) return;
        _lut_path = path;
        _merge->load_lut_path(path);
    });
    // Only bytes the property helper copied with their length can be read safely; the filter keeps
    // its own copy so that a rebuilt merge pass gets them again.
    register_property<unsigned char*>("texture_byte_array", nullptr, "lut texture id", [this](unsigned char*& bytes) {
        if (_whiten_type != 0) return;
        // The length is 0 when the helper holds no copy of these bytes, which leaves the kept copy
        // empty.
        const size_t length = _property_helper->copied_length("texture_byte_array", bytes);
        _lut_bytes.assign(bytes, bytes + length);
        // A bare pointer keeps nothing and is refused with the merge pass's log line.
        _merge->set_lut_bytes(length ? _lut_bytes.data() : nullptr, length);
    });
    register_property("texture_width", 0.0f, "lut texture width", [this](float& value) {
        if (_whiten_type != 0) return;
        _lut_upload_width = value;
        _merge->settings.lut_upload_width = value;
    });
    register_property("texture_height", 0.0f, "lut texture height", [this](float& value) {
        if (_whiten_type != 0) return;
        _lut_upload_height = value;
        _merge->settings.lut_upload_height = value;
    });
    // Both sides are limited to 0 through k_max_lut_side.
    set_property_range("texture_width", 0, k_max_lut_side);
    set_property_range("texture_height", 0, k_max_lut_side);
}

void SkinFilter::_register_face_cover_properties() {
    register_property("face_cover/is_enable", 0, "face_cover/is_enable", [this](int& value) {
        // In the complex graph the face cover and full copy stay enabled whatever the value; only
        // the half copy and the second guided stage follow it.
        _face_cover->set_is_enable(_complex() ? 1 : value);
        _half_copy->set_is_enable(value);
        _full_copy->set_is_enable(_complex() ? 1 : value);
        if (_second_guided) _second_guided->set_is_enable(value);
    });
    register_property("face_cover/correction_enable", 1, "face_cover/correction_enable",
                      [this](int& value) { _face_cover->set_correction_enable(value); });
    register_property("face_cover/mask_texture_path", std::string(), "face_cover/mask_texture_path",
                      [this](std::string& path) { _face_cover->set_mask_texture_path(path); });
    register_property("face_cover/intensity_green", 1.0f, "face_cover/intensity_green",
                      [this](float& value) { _face_cover->set_intensity_green(value); });
    register_property("face_cover/intensity_red", 1.0f, "face_cover/intensity_red",
                      [this](float& value) { _face_cover->set_intensity_red(value); });
    register_property("face_cover/intensity_blue", 1.0f, "face_cover/intensity_blue",
                      [this](float& value) { _face_cover->set_intensity_blue(value); });
    register_property("face_cover/texel_scale", 0.5f, "the scale coefficient for face cover blur texture scale",
                      [this](float& value) {
                          const double v = value;
                          // Values below 0.0005 give 0.5 and values above 0.9995 give 1.0; 0.7
                          // stays 0.7.
                          set_scale(_half_copy, v <= 0.0005 ? 0.5f : (v >= 0.9995 ? 1.0f : value));
                      });
}

void SkinFilter::_configure_mask_properties() {
    // Registered once, and only for the complex graph; a filter first built with the guided graph
    // registers them on its first switch to the complex one.
    if (!_complex() || _mask_properties_registered) return;
    _mask_properties_registered = true;
    register_property("face_mask_path", std::string(), "face_mask_path", [this](std::string& path) {
        if (_face_mask) _face_mask->set_mask_texture_path(path);
    });
    register_property("default_smooth_mask_value", 0.5f, "default_smooth_mask_value", [this](float& value) {
        // Clamped to 0 through 1, so 1.3 becomes 1.
        _default_smooth_mask_value = std::min(std::max(value, 0.0f), 1.0f);
        _merge->settings.default_smooth_mask_value = _default_smooth_mask_value;
    });
    register_property("default_whiten_mask_value", 0.5f, "default_whiten_mask_value", [this](float& value) {
        _default_whiten_mask_value = std::min(std::max(value, 0.0f), 1.0f);
        _merge->settings.default_whiten_mask_value = _default_whiten_mask_value;
    });
    register_property("use_face_mask_to_smooth", 1, "use_face_mask_to_smooth", [this](int& value) {
        _use_face_mask_to_smooth = value;
        _merge->settings.use_face_mask_to_smooth = value;
    });
    register_property("use_face_mask_to_whiten", 1, "use_face_mask_to_whiten", [this](int& value) {
        _use_face_mask_to_whiten = value;
        _merge->settings.use_face_mask_to_whiten = value;
    });
    register_property("whiten_gray_path", std::string(), "whiten_gray_path", [this](std::string& path) {
        // The path is kept so it can be reloaded after a switch.
        _gray_path = path;
        _merge->load_gray_curve_path(path);
    });
    register_property("whiten_skin_path", std::string(), "whiten_skin_path", [this](std::string& path) {
        _skin_path = path;
        _merge->load_skin_lut_path(path);
    });
}

bool SkinFilter::switch_skin_type(int type) {
    // Only switches between type 1 and type 2 are done. Any other request, or a filter first built
    // as type 0 or 1, returns true with nothing changed.
    const bool to_complex = type == 2 && _skin_type <= 1;
    const bool to_guided = type == 1 && _skin_type >= 2;
    if (_built_type < 2 || !(to_complex || to_guided)) return true;
    // The group's outside targets are saved so they can be reattached to the rebuilt graph.
    const std::map<Target*, int> targets = get_targets();
    _disconnect_filters();
    release_all_filters();
    _set_terminal_filter(nullptr);
    // Set before rebuilding, since _create_smoother switches on it and _create_merge chooses its
    // program through _complex().
    _skin_type = type;
    drop(_merge);
    // A failed rebuild returns false, leaving the graph disconnected.
    if (!_create_merge()) return false;
    // Both merge programs whiten through the look-up, so the kept bytes go to either.
    _reload_merge_textures();
    drop(_smoother);
    if (!_create_smoother()) return false;
    _configure_mask_properties();
    _connect_filters();
    // Each target gets back the input index it had.
    for (const auto& target : targets) add_target(target.first, target.second);
    return true;
}

}  // namespace ae
