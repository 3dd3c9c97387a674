/*
 * Adjusts colour through a group of two stages, a haze stage whose output feeds a colour-quality
 * stage. init creates both, wires them and then registers the properties; each property forwards
 * its value to a setter on one of the two stages. Curve control points arrive per curve as a
 * float-array property, with a separate count property. The array's length, read from the
 * property's own record, bounds what is handed to the colour stage.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_filter.h"

#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_quality_filter.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

namespace {

// One table row per curve: the curve it drives, plus the names and descriptions of its points
// property and its count property.
struct CurveProperty {
    TuneColorQualityFilter::Curve curve;
    const char* points;
    const char* points_comment;
    const char* count;
    const char* count_comment;
};

const CurveProperty kCurveProperties[] = {
    {TuneColorQualityFilter::CURVE_COMPOSITE, "rgb_curve_composite_points", "rgb composite points from outside.",
     "rgb_curve_composite_points_count", "rgb composite points count from outside."},
    {TuneColorQualityFilter::CURVE_RED, "red_curve_points", "red points from outside.", "red_curve_points_count",
     "red points count from outside."},
    {TuneColorQualityFilter::CURVE_GREEN, "green_curve_points", "green points from outside.",
     "green_curve_points_count", "green points count from outside."},
    {TuneColorQualityFilter::CURVE_BLUE, "blue_curve_points", "blue points from outside.", "blue_curve_points_count",
     "blue points count from outside."},
};

}  // namespace

TuneColorFilter* TuneColorFilter::create() { return create_initialised_filter<TuneColorFilter>(); }

TuneColorFilter::~TuneColorFilter() {
    if (_haze) _haze->release();
    if (_color) _color->release();
}

bool TuneColorFilter::init() {
    // init returns false when either stage cannot be created. The destructor still releases
    // whichever stage exists.
    if (!FilterGroup::init()) return false;
    _haze = HazeFilter::create();
    _color = TuneColorQualityFilter::create();
    if (!_haze || !_color) return false;
    // Wired before it is added, so the group's chain ends at the colour stage.
    _haze->add_target(_color);
    add_filter(_haze);
    _register_properties();
    return true;
}

void TuneColorFilter::_register_properties() {
    register_property("intensity_brightness", 0.0f,
                      "The brightness adjustment of the image.The range is from -1.0 up to 1.0, with 0.0 as the default.",
                      [this](float& v) { _color->set_brightness(v); });
    register_property("intensity_contrast", 1.0f,
                      "The contrast adjustment of the image.The range is from 0.0 up to 4.0, with 1.0 as the default.",
                      [this](float& v) { _color->set_contrast(v); });
    register_property("intensity_saturation", 1.0f,
                      "The saturation adjustment of the image.The range is from 0.0 up to 2.0, with 1.0 as the default.",
                      [this](float& v) { _color->set_saturation(v); });
    register_property("intensity_temperature", 0.0f,
                      "The temperature adjustment of the image.The range is from 2000 up to 8000, with 5000 as the "
                      "default.",
                      [this](float& v) { _color->set_temperature(v); });
    register_property("intensity_tint", 0.0f,
                      "The tint adjustment of the image.The range is from -200 up to 200, with 5000 as the default.",
                      [this](float& v) { _color->set_tint(v); });
    register_property("intensity_hue", 0,
                      "The hue adjustment of the image.The range is from 0 up to 360, with 0 as the default.",
                      [this](int& v) { _color->set_hue(v); });
    register_property("intensity_shadows", 0.0f,
                      "The shadows adjustment of the image.The range is from 0.0 up to 1.0, with 0.0 as the default.",
                      nullptr);
    register_property("intensity_highlights", 0.0f,
                      "The highlights adjustment of the image.The range is from 0.0 up to 1.0, with 1.0 as the default.",
                      nullptr);
    register_property("tone_curve_res_path", std::string(), "tone curve resource path",
                      [this](std::string& path) { _color->load_curve_file(path); });
    register_property("intensity_curve", 0.0f,
                      "The curve intensity adjustment of the image.The range is from 0.0 up to 1.0, with 0 as the "
                      "default.",
                      [this](float& v) { _color->set_curve_intensity(v); });
    for (const CurveProperty& c : kCurveProperties) {
        // The name is copied into the lambda so that it outlives the loop. _set_curve_points uses
        // it as the key to look up the array's record.
        const std::string name = c.points;
        register_property<float*>(c.points, nullptr, c.points_comment,
                                  [this, c, name](float*& values) { _set_curve_points(c.curve, name, values); });
    }
    for (const CurveProperty& c : kCurveProperties) {
        // Each count goes straight to the stage's point count for its curve. This is separate from
        // the array length that _set_curve_points passes along with the values.
        register_property(c.count, 0, c.count_comment,
                          [this, c](int& count) { _color->set_point_count(c.curve, count); });
    }
    register_property("haze_atom", 0.0f, "The atom adjustment of the haze.",
                      [this](float& v) { _haze->set_atom(v); });
    register_property("haze_blend", 0.0f, "The blend adjustment of the haze.",
                      [this](float& v) { _haze->set_blend(v); });
}

void TuneColorFilter::_set_curve_points(int curve, const std::string& property, const float* values) {
    // The property holds the array's length beside it: the stage never reads past what was given.
    auto* record = static_cast<PropertyHelper::FloatArrayProperty*>(get_property_helper()->get_property(property));
    // A missing record, or a count of 0 or less, passes a length of 0.
    const size_t length = record && record->count > 0 ? static_cast<size_t>(record->count) : 0;
    // The curve was carried as an int through the property lambda and is cast back to the stage's
    // enum here.
    _color->set_points(static_cast<TuneColorQualityFilter::Curve>(curve), values, length);
}

}  // namespace ae
