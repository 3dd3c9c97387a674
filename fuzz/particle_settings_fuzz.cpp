// Feeds arbitrary text to the particle settings reader as a settings file, then copies the record
// deeply. Besides the sanitizers' reports, a count or atlas size outside the ranges the reader
// promises stops the run.
#include <cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/rendering/effect/particle/particle_json_model.h"

namespace {

void check(const ae::ParticleJsonModel& m) {
    using ae::ParticleJsonModel;
    const bool usable = m.particle_count_max >= 0 && m.particle_count_max <= ParticleJsonModel::k_max_particle_count &&
                        m.frame_count >= 1 && m.frame_count <= ParticleJsonModel::k_max_frame_count &&
                        m.frame_columns >= 1 && m.frame_rows >= 1 && m.frame_random_offset <= m.frame_count &&
                        m.size_start_min <= m.size_start_max && m.life_time_min <= m.life_time_max &&
                        m.life_time_max <= 1e8f && m.emission_duration > 0 && m.idle_duration >= 0 &&
                        m.emission_loop != 0;
    if (!usable) std::abort();
    for (const auto* list : {&m.birth_sub_emitters, &m.collision_sub_emitters, &m.death_sub_emitters}) {
        for (const auto& sub : *list) check(*sub);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cJSON* tree = cJSON_ParseWithLength(text.data(), text.size());
    if (!tree) return 0;
    ae::ParticleJsonModel model;
    model.parse(tree);
    cJSON_Delete(tree);
    check(model);
    ae::ParticleJsonModel copy;
    copy = model;
    check(copy);
    return 0;
}
