// The eye-shadow and eyeliner layer: up to three textures stacked over the eye region, each with a
// blend mode of its own, drawn premultiplied. For eye shadow the region can be widened by moving
// the outline points of the eyes away from the lids.
#pragma once

#include <array>
#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

namespace ae {

class EyeMakeUp : public BaseMakeUp {
public:
    static constexpr int kSlotCount = 3;

    ~EyeMakeUp() override;

    void init_program() override;

    // Slot 0 is the material texture, slots 1 and 2 the extra textures; other slots are ignored.
    // Takes ownership, after the caller has dealt with the previous texture.
    void set_texture_at(TextureObject* texture, int slot);
    TextureObject* get_texture_at(int slot) const;
    void set_blend_mode_at(int slot, int mode);
    void set_extend_coef(float coefficient) { _extend_coef = coefficient; }
    float get_extend_coef() const { return _extend_coef; }
    // Moves the 32 eye outline points (247 to 278) of the dense face points outwards by the
    // extension coefficient; false, with nothing moved, for a coefficient of 1 or less.
    bool extend_eye_region(std::vector<float>& points) const;

protected:
    bool bind_textures() override;
    bool set_uniforms() override;
    bool apply_blend() override;

private:
    float _extend_coef = 1.0f;
    std::array<TextureObject*, kSlotCount - 1> _extra{};
    std::array<int, kSlotCount> _blend_modes{};
};

}  // namespace ae
