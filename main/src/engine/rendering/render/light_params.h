// What one light of the scene is: the block the light component keeps, fills from its record and
// hands to the render queue every frame, where the draw passes turn it into light uniforms.
#pragma once

#include <cstdint>

namespace ae {

enum class LightType : uint8_t {
    Ambient = 0,
    Directional = 1,
    Point = 2,
    Spot = 3,
    Hemisphere = 4,
    SphericalHarmonics = 5,
};

struct LightParams {
    uint8_t type = 0;  // a LightType value; larger ones are ignored by the passes
    float color[4] = {1, 1, 1, 1};  // the sky colour of a hemisphere light
    float ground_color[3] = {1, 1, 1};
    float direction[3] = {0, 0, 1};
    float intensity = 1;
    float decay = 1;
    float range = 10;
    float spot_angle = 30;  // degrees
    float penumbra = 0;
    float spot_cos = 0;
    float penumbra_cos = 0;
    bool cast_shadow = false;
    float position[3] = {0, 0, 0};
    float spherical_harmonics[9] = {};
};

}  // namespace ae
