// What each effect writes into its material every frame.
#include <algorithm>

#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/material_effects.h"
#include "engine/rendering/render/nyxa_material.h"

namespace ae {

namespace {

const HashedName k_grow("NYXA_GROW");
const HashedName k_enabled("NYXA_ENABLED");
const HashedName k_disabled("NYXA_DISABLED");
// Bit of the material's option word that a glowing material carries.
constexpr uint16_t k_glow_option = 0x1;

// Packs four floats and sets them on the material as a vec4 uniform by name.
void upload(NyxaMaterial& material, const char* uniform, float x, float y, float z, float w) {
    const float vector[4] = {x, y, z, w};
    material.set_uniform_vec4(uniform, vector);
}

}  // namespace

// Effects run in slot order, so later slots see the pass bits and options that earlier ones wrote.
void MaterialEffects::apply_all(NyxaMaterial& material, float rate) {
    for (std::unique_ptr<BaseEffect>& effect : _slots) {
        if (effect) effect->apply(*this, material, rate);
    }
}

// Both the option bit and the glow pass bit follow `enabled`, so turning bloom off also keeps the
// material out of the glow lists that fill builds.
void BloomEffect::apply(MaterialEffects&, NyxaMaterial& material, float) {
    if (enabled) {
        material.options |= k_glow_option;
        material.pass_bits |= pass_bit::k_glow;
    } else {
        material.options &= uint16_t(~k_glow_option);
        material.pass_bits &= ~pass_bit::k_glow;
    }
}

void RimLightEffect::apply(MaterialEffects& set, NyxaMaterial& material, float) {
    if (!enabled) {
        // Writes a zero colour instead of leaving the last one in place.
        upload(material, "u_rimlight_color", 0, 0, 0, 0);
        return;
    }
    upload(material, "u_rimlight_color", color[0], color[1], color[2], 1);
    // An explicit range wins when either end is nonzero, and the raw axis goes up with it,
    // unclamped.
    if (range_start != 0.0f || range_end != 0.0f) {
        upload(material, "u_rimLight_time", sweep, range_start, range_end, float(axis));
        return;
    }
    // An axis past z would read past the bounds' three components.
    const uint16_t named = std::min(axis, k_max_axis);
    // Axes 0 and 1 both read x. E.g. axis 2 reads component 1 (y), so a centre y of 4 with a half
    // extent of 1 sweeps from 3 to 5.
    const size_t component = named == 0 ? 0 : size_t(named - 1);
    const float centre = set.bounds.center[component];
    const float half = set.bounds.half_extents[component];
    upload(material, "u_rimLight_time", sweep, centre - half, centre + half, float(named));
}

void SilhouetteEffect::apply(MaterialEffects&, NyxaMaterial& material, float) {
    // Only ever sets the outline bit; disabling leaves a bit that was set earlier in place.
    if (!enabled) return;
    upload(material, "u_silhouette_color", color[0], color[1], color[2], 1);
    material.pass_bits |= pass_bit::k_outline;
}

void FlowEffect::apply(MaterialEffects&, NyxaMaterial& material, float rate) {
    if (enabled) {
        // Wrapping happens before the step, so the uploaded phase can exceed the period by up to
        // one step. E.g. a rate of 1/16 per ms advances the phase by 0.016.
        if (phase > period) phase -= period;
        // The rate is per millisecond: its reciprocal in seconds is the frame's step.
        phase = float(double(phase) + 0.001 / double(rate));
    }
    // Uploaded even when disabled, with the phase held where it stopped.
    upload(material, "u_river_period", phase, period, 0.2f, speed);
    upload(material, "u_river_color", color[0], color[1], color[2], 1);
}

void GrowEffect::apply(MaterialEffects& set, NyxaMaterial& material, float) {
    if (!enabled) {
        material.defines[k_grow] = k_disabled;
        return;
    }
    const float centre = set.bounds.center[1];
    const float half = set.bounds.half_extents[1];
    // Sends progress, the bounds' full height (twice the half extent) and their lowest y; e.g.
    // centre 2 with half 3 gives height 6 and base -1.
    upload(material, "u_growparam", progress, (centre + half) - (centre - half), centre - half, 0);
    upload(material, "u_growcolor", color[0], color[1], color[2], 1);
    material.defines[k_grow] = k_enabled;
}

void FadeEffect::apply(MaterialEffects&, NyxaMaterial& material, float) {
    float* vector = material.get_params().global_material;
    // Writes the params block directly rather than a named uniform; when disabled, the whole
    // vector is zero.
    vector[0] = enabled ? 1.0f : 0.0f;
    vector[1] = enabled ? alpha : 0.0f;
    vector[2] = 0.0f;
    vector[3] = 0.0f;
}

void VertexAnimEffect::apply(MaterialEffects&, NyxaMaterial& material, float) {
    // Uploaded whatever `enabled` is.
    upload(material, "u_vertex_anim_config", a, b, c, 0);
}

}  // namespace ae
