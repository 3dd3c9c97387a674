// The makeup filter's named properties. Registering stores each default without calling its
// setter, so a layer keeps its own starting state until its key is first set.
#include <limits>
#include <string>

#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/cheeks_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eye_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeball_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyebrow_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/highlight_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"
#include "engine/log/log.h"
#include "engine/math/vector4.h"

namespace ae {

namespace {

// The lowest int is stored as a double and used as a range's lower bound, so any int value passes
// the lower check.
constexpr double k_no_lower_bound = std::numeric_limits<int>::min();

// Builds the layer's name followed by the suffix. The layer must be a valid index into
// k_layer_names.
std::string key_of(int layer, const char* suffix) { return std::string(BeautyMakeupFilter::k_layer_names[layer]) + suffix; }

// A path key that loads into one texture of a layer, reusing that texture when the size matches.
template <typename Layer>
void add_texture(Filter& filter, const std::string& key, Layer* layer, TextureObject* (Layer::*get)() const,
                 void (Layer::*set)(TextureObject*)) {
    // The property starts as an empty path. The setter keeps the layer and both member pointers,
    // so the layer must outlive the registered property.
    filter.register_property<std::string>(key, std::string(), key, [layer, get, set](std::string& path) {
        (layer->*set)(BeautyMakeupFilter::load_texture((layer->*get)(), path));
    });
}

}  // namespace

void BeautyMakeupFilter::register_int_property_callback() {
    // The key is passed as the third argument too; registrations that need a different third
    // argument call register_property directly.
    auto add = [this](const std::string& key, int value, std::function<void(int&)> setter) {
        register_property<int>(key, value, key, std::move(setter));
    };
    for (int key = 0; key < kLayerCount; ++key) {
        BaseMakeUp* layer = get_layer(key);
        // The raw int goes to set_layer_enabled, so any value reaches it unchanged.
        add(key_of(key, "/is_enable"), 1, [this, key](int& value) { set_layer_enabled(key, value); });
        // Cheeks registers its own sequence keys further down with different setters.
        if (key == kCheeks) continue;
        // Layers other than cheeks start with a sequence count of 4.
        add(key_of(key, "/sequence_count"), 4, [layer](int& value) { layer->set_frame_count(value); });
        // Only the top is bounded: a count below 1 loads nothing.
        set_property_range(key_of(key, "/sequence_count"), k_no_lower_bound, kMaxSequenceFrames);
        add(key_of(key, "/animation_interval"), 0, [layer](int& value) { layer->set_frame_interval(value); });
        add(key_of(key, "/animation_times"), 0, [layer](int& value) { layer->set_repeat_count(value); });
        add(key_of(key, "/play_state"), 0, [layer](int& value) { layer->set_play_state(value); });
    }
    // This static_cast is unchecked; it relies on get_layer(kLips) returning the lips layer.
    auto* lips = static_cast<LipsMakeUp*>(get_layer(kLips));
    // Unlike add, this passes a third argument that differs from the key.
    register_property<int>("lips/first_blend_mode", 0, "lips/texture_blend_mode", [lips](int& value) {
        lips->set_int_uniform("texture_blend_mode", value);
        // The LUT correction is reset each time the first blend mode changes.
        lips->reset_lut_correction();
    });
    register_property<int>("lips/second_blend_mode", 0, "lips/attach_texture_blend_mode",
                           [lips](int& value) { lips->set_int_uniform("second_texture_blend_mode", value); });
    add("lips/lipstick_render_mode", 0, [lips](int& value) { lips->set_int_uniform("lipstick_render_mode", value); });
    // Any non-zero value becomes 1, so 5 sends 1 to the shader.
    add("lips/lut_correction_enabled", 0,
        [lips](int& value) { lips->set_int_uniform("lut_correction_enabled", value != 0 ? 1 : 0); });
    // This sets every layer at once; a later per-layer is_enable can override it for one layer.
    add("all_makeups/is_enable", 1, [this](int& value) {
        for (int key = 0; key < kLayerCount; ++key) set_layer_enabled(key, value);
    });
    add("beauty_makeup_filter/is_enable", 1, [this](int& value) {
        // This logs at error level every time it is set.
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "make up is_enable %d\n", value);
        _is_enable = value != 0;
    });
    add("beauty_makeup_filter/face_node_index", 0, [this](int& value) { _face_node_index = value; });
    add("beauty_makeup_filter/support_multi_face", 0, [this](int& value) { _multi_face = value != 0; });
    add("beauty_makeup_filter/debug_draw_mode", 0, [this](int& value) { set_debug_draw_mode(value); });
    auto* highlight = static_cast<HighLightMakeUp*>(get_layer(kHighlight));
    // The captured name points to a string literal, which stays valid after the loop ends.
    for (const char* name : {"highlight/first_blend_mode", "highlight/second_blend_mode"}) {
        // The full key string is what the highlight layer receives as its property name.
        add(name, 0, [highlight, name](int& value) { highlight->set_int_property(name, value); });
    }
    auto* cheeks = static_cast<CheeksMakeUp*>(get_layer(kCheeks));
    // Unlike the other layers, cheeks starts at 0. A new count first releases the current sequence
    // and its background.
    add("cheeks/sequence_count", 0, [cheeks](int& value) { cheeks->reset_sequence(value); });
    // A negative count empties the sequence and keeps the count.
    set_property_range("cheeks/sequence_count", k_no_lower_bound, kMaxSequenceFrames);
    // Values of 0 or less are ignored by the setter.
    add("cheeks/sequence_interval_ms", 0, [cheeks](int& value) { cheeks->set_sequence_interval(value); });
    const char* const slot_suffixes[EyeMakeUp::kSlotCount] = {"/first_blend_mode", "/second_blend_mode",
                                                              "/third_blend_mode"};
    for (int key : {kEyeshadow, kEyeliner}) {
        auto* eye = static_cast<EyeMakeUp*>(get_layer(key));
        for (int slot = 0; slot < EyeMakeUp::kSlotCount; ++slot) {
            // For example, key_of(kEyeliner, "/third_blend_mode") sets the eyeliner's slot 2.
            add(key_of(key, slot_suffixes[slot]), 0, [eye, slot](int& value) { eye->set_blend_mode_at(slot, value); });
        }
    }
    auto* eyebrow = static_cast<EyebrowMakeUp*>(get_layer(kEyebrow));
    for (const char* name : {"first_blend_mode", "first_shrink_mode"}) {
        // The key carries the "eyebrow/" prefix, but the eyebrow layer receives the bare uniform
        // name.
        add(std::string("eyebrow/") + name, 0, [eyebrow, name](int& value) { eyebrow->set_int_uniform(name, value); });
    }
    auto* eyeball = static_cast<EyeBallMakeUp*>(get_layer(kEyeball));
    for (const char* name : {"eyeball/blend_mode", "eyeball/reflective_blend_mode", "eyeball/is_mix_bg_color"}) {
        // The full key is passed, since set_int_property compares whole keys.
        add(name, 0, [eyeball, name](int& value) { eyeball->set_int_property(name, value); });
    }
}

void BeautyMakeupFilter::register_float_property_callback() {
    auto add = [this](const std::string& key, float value, std::function<void(float&)> setter) {
        register_property<float>(key, value, key, std::move(setter));
    };
    for (int key = 0; key < kLayerCount; ++key) {
        // Each layer's opacity key starts at 1.0.
        add(key_of(key, "/opacity"), 1.0f, [this, key](float& value) { set_layer_opacity(key, value); });
    }
    auto* lips = static_cast<LipsMakeUp*>(get_layer(kLips));
    add("lips/matt_smooth_intensity", 0.0f,
        [lips](float& value) { lips->set_float_uniform("matt_smooth_intensity", value); });
    auto* eyeball = static_cast<EyeBallMakeUp*>(get_layer(kEyeball));
    add("eyeball/opacity_scale", 0.5f, [eyeball](float& value) { eyeball->set_float_property("eyeball/opacity_scale", value); });
    add("eyeball/reflect_coef", 0.0f, [eyeball](float& value) { eyeball->set_float_property("eyeball/reflect_coef", value); });
    auto* eyeshadow = static_cast<EyeMakeUp*>(get_layer(kEyeshadow));
    // The default of 1.0 is at or below extend_eye_region's threshold, so the outline stays
    // unmoved until a larger value is set.
    add("eyeshadow/extend_coef", 1.0f, [eyeshadow](float& value) { eyeshadow->set_extend_coef(value); });
}

void BeautyMakeupFilter::register_string_property_callback() {
    auto add = [this](const std::string& key, std::function<void(std::string&)> setter) {
        register_property<std::string>(key, std::string(), key, std::move(setter));
    };
    for (int key = 0; key < kLayerCount; ++key) {
        BaseMakeUp* layer = get_layer(key);
        add(key_of(key, "/texture_path"), [this, layer, key](std::string& path) {
            // Animation frames are cleared before the new still texture is set, so the layer
            // doesn't keep playing the old sequence.
            layer->clear_animation_frames();
            set_layer_texture_path(key, path);
        });
        if (key == kCheeks) continue;
        add(key_of(key, "/sequence_texture_path"), [this, key](std::string& path) { load_layer_sequence(key, path); });
    }
    add_texture(*this, "lips/mask_texture_path", static_cast<LipsMakeUp*>(get_layer(kLips)),
                &LipsMakeUp::get_mask_texture, &LipsMakeUp::set_mask_texture);
    add_texture(*this, "lips/second_texture_path", static_cast<LipsMakeUp*>(get_layer(kLips)),
                &LipsMakeUp::get_second_texture, &LipsMakeUp::set_second_texture);
    add_texture(*this, "highlight/second_texture_path", static_cast<HighLightMakeUp*>(get_layer(kHighlight)),
                &HighLightMakeUp::get_second_texture, &HighLightMakeUp::set_second_texture);
    add_texture(*this, "cheeks/sequence_background_texture_path", static_cast<CheeksMakeUp*>(get_layer(kCheeks)),
                &CheeksMakeUp::get_sequence_background_texture, &CheeksMakeUp::set_sequence_background_texture);
    // Cheeks loads its sequence through its own loader, skipped in the loop above.
    add("cheeks/sequence_texture_path", [this](std::string& path) { load_cheeks_sequence(path); });
    // The empty first entry only keeps indices aligned with slots; slot 0 is never read here
    // because the loop starts at 1.
    const char* const slot_suffixes[] = {"", "/second_texture_path", "/third_texture_path"};
    for (int key : {kEyeshadow, kEyeliner}) {
        auto* eye = static_cast<EyeMakeUp*>(get_layer(key));
        for (int slot = 1; slot < EyeMakeUp::kSlotCount; ++slot) {
            add(key_of(key, slot_suffixes[slot]), [eye, slot](std::string& path) {
                // The slot's current texture is passed to load_texture, and whatever it returns
                // replaces the slot.
                eye->set_texture_at(load_texture(eye->get_texture_at(slot), path), slot);
            });
        }
    }
    add_texture(*this, "eyebrow/mask_texture_path", static_cast<EyebrowMakeUp*>(get_layer(kEyebrow)),
                &EyebrowMakeUp::get_mask_texture, &EyebrowMakeUp::set_mask_texture);
    // The eye-only sub-layer's own texture is offered, so a replaced one goes back to the pool.
    auto* eyeball = static_cast<EyeBallMakeUp*>(get_layer(kEyeball));
    add_texture(*this, "eyeball/mask_texture_path", eyeball, &EyeBallMakeUp::get_eye_mask_texture,
                &EyeBallMakeUp::set_eye_mask_texture);
    add_texture(*this, "eyeball/reflect_texture_path", eyeball, &EyeBallMakeUp::get_reflect_texture,
                &EyeBallMakeUp::set_reflect_texture);
}

void BeautyMakeupFilter::register_vector_property_callback() {
    auto* lips = static_cast<LipsMakeUp*>(get_layer(kLips));
    // This is registered directly so it can take a Vector4; it starts as (0, 0, 0, 1).
    register_property<Vector4>("lips/lut_correction_color", Vector4(0.0f, 0.0f, 0.0f, 1.0f), "lips/lut_correction_color",
                               [lips](Vector4& value) { lips->set_vector_property("lut_correction_color", value); });
}

}  // namespace ae
