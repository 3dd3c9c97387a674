// The per-material effects (bloom, rim light, silhouette and the like) that a material loader
// attaches and the render components run before each draw. Each effect lives in its own slot and
// is owned by it; a copied set holds clones, so two materials never share an effect's state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace ae {

enum class EffectSlot : int32_t {
    Bloom = 0,
    RimLight = 1,
    Silhouette = 2,
    Flow = 3,
    Grow = 4,
    Fade = 5,
    VertexAnim = 6,
};
constexpr int k_effect_slot_count = 7;

class BaseEffect {
public:
    BaseEffect(EffectSlot type, bool enabled) : enabled(enabled), type(type) {}
    virtual ~BaseEffect() = default;
    // A new effect of the same kind with the same values.
    virtual std::unique_ptr<BaseEffect> clone() const = 0;

    bool enabled;
    EffectSlot type;  // the slot the effect belongs in
};

// Marks its material as glowing; on from the start.
class BloomEffect : public BaseEffect {
public:
    BloomEffect() : BaseEffect(EffectSlot::Bloom, true) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<BloomEffect>(*this); }
};

class MaterialEffects {
public:
    // Centre and half extents of what the effects act on; a component writes them before applying.
    struct Bounds {
        std::array<float, 3> center{};
        std::array<float, 3> half_extents{};
    };

    // An enabled bloom effect in its slot, the others empty.
    MaterialEffects();
    // The bounds are not copied: they belong to the geometry the original was applied to.
    MaterialEffects(const MaterialEffects& other);
    MaterialEffects& operator=(const MaterialEffects& other);
    ~MaterialEffects() = default;

    // Takes the effect into slot 0..6, replacing what was there; another slot is ignored (and the
    // effect deleted).
    void set_effect(std::unique_ptr<BaseEffect> effect, int slot);
    // Null for an empty slot or one outside 0..6.
    BaseEffect* get_effect(int slot) const;

    Bounds bounds;

private:
    void copy_slots(const MaterialEffects& other);

    std::array<std::unique_ptr<BaseEffect>, k_effect_slot_count> _slots;
};

}  // namespace ae
