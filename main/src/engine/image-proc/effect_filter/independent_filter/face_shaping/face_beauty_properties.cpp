// The face beauty filter's properties: sixteen shape sliders, each mapped onto its parameter, the
// knead configuration, debug lines, and the switches that clear, reset or disable the shaping.
#include <string>

#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_beauty_filter.h"

namespace ae {

namespace {

// One-sided sliders act from 0; two-sided ones are neutral at 0.5. The mouth narrows below 0.5
// more steeply than it widens above.
enum class Mapping { AS_IS, ABOUT_HALF, MOUTH };

// One property: its name, the description registered with it, the parameter index it drives, and
// how the slider value is mapped.
struct Slider {
    const char* key;
    const char* comment;
    int param;
    Mapping mapping;
};

// Listed in registration order. param gives the index in _params, which differs from the position
// here.
constexpr Slider kSliders[] = {
    {"eyeScale", "eye scale", 0, Mapping::AS_IS},
    {"upperCountHeight", "up count", 10, Mapping::ABOUT_HALF},
    {"faceThin", "face thin", 1, Mapping::AS_IS},
    {"chinHeight", "chin height", 2, Mapping::ABOUT_HALF},
    {"faceWidth", "face width", 3, Mapping::AS_IS},
    {"eyeDistance", "eye distance", 5, Mapping::ABOUT_HALF},
    {"eyeAngle", "eye angle", 6, Mapping::ABOUT_HALF},
    {"mouthWidth", "mouth width", 8, Mapping::MOUTH},
    {"faceLength", "face length", 9, Mapping::ABOUT_HALF},
    {"lowerCountHeight", "down count", 12, Mapping::ABOUT_HALF},
    {"jawEdgeWidth", "jaw angle width", 4, Mapping::AS_IS},
    {"eyebrowDistance", "eyebrow distance", 7, Mapping::ABOUT_HALF},
    {"middleCountHeight", "middle count", 11, Mapping::ABOUT_HALF},
    {"noseWidth", "nose width", 13, Mapping::AS_IS},
    {"noseLength", "nose length", 14, Mapping::ABOUT_HALF},
    {"cheekboneWidth", "cheekbone width", 15, Mapping::AS_IS},
};

float mapped(Mapping mapping, float v) {
    switch (mapping) {
        // Example: a slider at 0.8 stores 0.3, and one at 0.2 stores -0.3.
        case Mapping::ABOUT_HALF: return v - 0.5f;
        // Example: 0.5 gives 0 from both branches, 1.0 gives -0.08 and 0.0 gives 0.2, so the side
        // below 0.5 is 2.5 times as steep.
        case Mapping::MOUTH: return v > 0.5f ? 0.08f - 0.16f * v : 0.2f - 0.4f * v;
        case Mapping::AS_IS: break;
    }
    return v;
}

}  // namespace

void FaceBeautyFilter::_register_properties() {
    for (const Slider& slider : kSliders) {
        register_property(slider.key, 0.0f, slider.comment,
                          [this, slider](float& v) { set_param(slider.param, mapped(slider.mapping, v)); });
    }
    // A path or a text each publish a fresh knead configuration, which the render thread takes up
    // at its next preparation.
    register_property<std::string>("json_path", "", "config json path",
                                   [this](std::string& path) { load_knead_config_file(path); });
    register_property<std::string>("json_str", "", "config json value",
                                   [this](std::string& text) { load_knead_config_string(text); });
    register_property("face_beauty_filter/debug_draw_mode", -1, "debug mode",
                      [this](int& mode) { set_debug_draw_mode(mode); });
    // Storing 1 makes draw() copy the frame unchanged until a slider moves or another value is
    // stored.
    register_property("clearAllKnead", 0, "clear all knead", [this](int& v) { _clear_all_knead.store(v); });
    // Only the value 1 resets; other values do nothing.
    register_property("reset", 0, "reset all params", [this](int& v) {
        if (v == 1) reset_all_params();
    });
    register_property("disable_basic_beauty", 0, "set_is_disable_basic_beauty",
                      [this](int& v) { set_disable_basic_beauty(v != 0); });
    register_property("disable_advance_beauty", 0, "set_is_disable_advance_beauty",
                      [this](int& v) { set_disable_advance_beauty(v != 0); });
}

void FaceBeautyFilter::set_disable_basic_beauty(bool disable) {
    _disable_basic.store(disable);
    // The is_enable property follows the basic switch only.
    _property_helper->set_property("is_enable", disable ? 0 : 1);
}

void FaceBeautyFilter::set_disable_advance_beauty(bool disable) {
    _disable_advance.store(disable);
    // This also writes is_enable from the basic switch, not from the advanced one.
    _property_helper->set_property("is_enable", _disable_basic.load() ? 0 : 1);
}

}  // namespace ae
