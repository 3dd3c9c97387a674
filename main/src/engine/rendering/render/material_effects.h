// The per-material effects (bloom, rim light, silhouette and the like) that a material loader
// attaches and the render components run before each draw. Each effect lives in its own slot and
// is owned by it; a copied set holds clones, so two materials never share an effect's state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace ae {

class MaterialEffects;
class NyxaMaterial;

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
    // Writes the effect's uniforms, defines or pass bits into the material for this frame; `rate`
    // is the reciprocal of the frame's elapsed milliseconds.
    virtual void apply(MaterialEffects& set, NyxaMaterial& material, float rate) = 0;

    bool enabled;
    EffectSlot type;  // the slot the effect belongs in
};

// Marks its material as glowing (drawn again into the glow chain); on from the start.
class BloomEffect : public BaseEffect {
public:
    BloomEffect() : BaseEffect(EffectSlot::Bloom, true) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<BloomEffect>(*this); }
    void apply(MaterialEffects& set, NyxaMaterial& material, float rate) override;
};

// A coloured band swept along one axis of the bounds (1 x, 2 y, 3 z; 0 x with no axis named),
// or over the range given.
class RimLightEffect : public BaseEffect {
public:
    static constexpr uint16_t k_max_axis = 3;
    RimLightEffect() : BaseEffect(EffectSlot::RimLight, false) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<RimLightEffect>(*this); }
    void apply(MaterialEffects& set, NyxaMaterial& material, float rate) override;

    float sweep = 0;
    uint16_t axis = 0;  // 0..3; larger values act as 3
    float color[3] = {0, 0, 0};
    float range_start = 0;
    float range_end = 0;
};

// An outline in a colour around opaque meshes.
class SilhouetteEffect : public BaseEffect {
public:
    SilhouetteEffect() : BaseEffect(EffectSlot::Silhouette, false) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<SilhouetteEffect>(*this); }
    void apply(MaterialEffects& set, NyxaMaterial& material, float rate) override;

    float color[3] = {0, 0, 0};
};

// Flowing water: a phase that runs through its period.
class FlowEffect : public BaseEffect {
public:
    FlowEffect() : BaseEffect(EffectSlot::Flow, false) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<FlowEffect>(*this); }
    void apply(MaterialEffects& set, NyxaMaterial& material, float rate) override;

    float speed = 1.0f;
    float color[3] = {0.3f, 0.4f, 0.45f};
    float phase = 0;
    float period = 2.0f;
    uint8_t reserved = 0;
};

// The mesh grows up its bounds to `progress`.
class GrowEffect : public BaseEffect {
public:
    GrowEffect() : BaseEffect(EffectSlot::Grow, false) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<GrowEffect>(*this); }
    void apply(MaterialEffects& set, NyxaMaterial& material, float rate) override;

    float progress = 0.999f;
    float color[3] = {0, 0, 0};
};

class FadeEffect : public BaseEffect {
public:
    FadeEffect() : BaseEffect(EffectSlot::Fade, false) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<FadeEffect>(*this); }
    void apply(MaterialEffects& set, NyxaMaterial& material, float rate) override;

    float alpha = 1.0f;
};

class VertexAnimEffect : public BaseEffect {
public:
    VertexAnimEffect() : BaseEffect(EffectSlot::VertexAnim, false) {}
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<VertexAnimEffect>(*this); }
    void apply(MaterialEffects& set, NyxaMaterial& material, float rate) override;

    float a = 1.0f;
    float b = 1.0f;
    float c = 0.0f;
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
    // Each present effect, slot 0 to 6.
    void apply_all(NyxaMaterial& material, float rate);

    Bounds bounds;

private:
    void copy_slots(const MaterialEffects& other);

    std::array<std::unique_ptr<BaseEffect>, k_effect_slot_count> _slots;
};

}  // namespace ae
