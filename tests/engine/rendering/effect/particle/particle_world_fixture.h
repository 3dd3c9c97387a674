// A particle system on an entity of its own, made from settings text written to a temporary file,
// with the world's test host installed (no current scene unless a test sets one).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/particle_component.h"
#include "engine/system/world/world_test_host.h"
#include "support/test_support.h"

namespace ae::test {

// Settings of a loadable system: a texture name (the texture need not load), a single-frame atlas,
// the given blocks spliced in as written.
inline std::string particle_settings(const std::string& particle, const std::string& emission,
                                     const std::string& more = "") {
    return R"({"material": {"textureName": "atlas.png", "frameCount": 1, "frameColums": 1, "frameRows": 1},
               "particle": )" +
           particle + R"(, "emission": )" + emission + more + "}";
}

// No spread: every particle starts at the emitter with the same values.
constexpr const char* k_still_box = R"("emitterShape": "box", "emitterShapeParam": {"box": {}})";

class ParticleWorldTest : public WorldTest {
protected:
    ParticleSystem& make(const std::string& json, Entity* on = nullptr) {
        Entity& target = on ? *on : entity;
        auto* component = static_cast<ParticleComponent*>(target.find_component(COMPONENT_PARTICLE));
        if (!component) component = static_cast<ParticleComponent*>(target.add_component(COMPONENT_PARTICLE));
        component->create_particle_system(dir.write_file("settings.json", json));
        return *component->get_particle_system();
    }

    TempDir dir;
    Entity entity{"particles"};
};

}  // namespace ae::test
