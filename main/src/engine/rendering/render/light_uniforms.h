// The frame's lights as the lit draws hand them to the shaders: each kind in its own array, as
// many of a kind as both the array and the shader's uniform hold; later ones are ignored.
#pragma once

#include <vector>

#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

class ShaderDatabase;

struct LightCounts {
    int ambient = 0;
    int directional = 0;
    int point = 0;
    int spot = 0;
    int hemisphere = 0;
    int harmonics = 0;  // 0 or 1: the last spherical-harmonics light wins
};

// Writes the lights into `arrays` in queue order and gives how many of each kind were taken.
// Without a database nothing is taken.
LightCounts write_light_arrays(const std::vector<LightEntry>& lights, const ShaderDatabase* db, LightArrays& arrays);
// "u_lightCount", "u_lightCountExtra", each array with the vectors of its counted lights and
// "u_spHarmonics".
void upload_light_arrays(const LightCounts& counts, const LightArrays& arrays, const ShaderDatabase& db);

}  // namespace ae
