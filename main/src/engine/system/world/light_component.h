// Makes its entity a light of the 3D scene. It keeps the light's parameter block, fills part of it
// from its record, and every frame hands a copy to the render queue with the entity's world matrix
// (a directional light's view for the shadow pass) and the light-space projection. A light that
// casts shadows also prepares, once, the renderer's shadow map and shadow material.
#pragma once

#include "engine/rendering/render/light_params.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class LightComponent : public Component<cproto::LightComponentData> {
public:
    using Component::Component;

    // The shadow map's sides the set-up accepts, in texels.
    static constexpr int k_max_shadow_map_side = 8192;
    // The block's type until a record or the loader sets one. Neither queued as a light the passes
    // know nor written back, so a record whose type this engine cannot name saves unchanged.
    static constexpr uint8_t k_type_unset = 0xFF;

    // A record type above 4 (the types a record can name) leaves the block's type as it was.
    void apply_data() override;
    // A spherical-harmonics probe (type 5, which only the loader sets) leaves the record's type.
    void write_back() override;
    void update(float rate) override;

    // For a shadow-casting light: the light-space projection and shadow settings from the engine's
    // render settings, the shadow map (made or resized) and, the first time, the shadow material,
    // which switches the renderer's shadow pass on. A light that casts nothing touches nothing. A
    // map side outside 1..k_max_shadow_map_side is refused with a log line and changes nothing
    // more.
    void init_shadow();

    LightParams params = unset_params();
    bool enabled = true;

private:
    static LightParams unset_params() {
        LightParams block;
        block.type = k_type_unset;
        return block;
    }
};

}  // namespace ae
