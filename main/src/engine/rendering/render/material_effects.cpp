/*
 * Owns one effect per slot and keeps copies independent by cloning each present effect.
 */
#include "engine/rendering/render/material_effects.h"

namespace ae {

MaterialEffects::MaterialEffects() { _slots[int(EffectSlot::Bloom)] = std::make_unique<BloomEffect>(); }

MaterialEffects::MaterialEffects(const MaterialEffects& other) { copy_slots(other); }

MaterialEffects& MaterialEffects::operator=(const MaterialEffects& other) {
    // Bounds stay untouched on assignment too.
    if (this != &other) copy_slots(other);
    return *this;
}

void MaterialEffects::copy_slots(const MaterialEffects& other) {
    for (int slot = 0; slot < k_effect_slot_count; ++slot) {
        _slots[size_t(slot)] = other._slots[size_t(slot)] ? other._slots[size_t(slot)]->clone() : nullptr;
    }
}

void MaterialEffects::set_effect(std::unique_ptr<BaseEffect> effect, int slot) {
    // An out-of-range slot drops the call, and `effect` is deleted when the parameter goes out of
    // scope.
    if (slot < 0 || slot >= k_effect_slot_count) return;
    _slots[size_t(slot)] = std::move(effect);
}

BaseEffect* MaterialEffects::get_effect(int slot) const {
    return slot < 0 || slot >= k_effect_slot_count ? nullptr : _slots[size_t(slot)].get();
}

}  // namespace ae
