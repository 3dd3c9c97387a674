// Attaches one particle system to its entity and drives it once a frame, in the render pass: an
// update by the frame's milliseconds, then its draw, both only while the entity and all its
// ancestors are visible. The component owns the system; the system reads its entity through it.
#pragma once

#include <memory>
#include <string>

#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class ParticleSystem;

class ParticleComponent : public Component<cproto::ParticleComponentData> {
public:
    // Out of line: the system's type is complete only there.
    ParticleComponent(Entity* entity, ComponentTraitsBase* traits);
    ~ParticleComponent() override;

    // A new system from the settings file at `settings_path`; it replaces the one held before,
    // which is destroyed only once the new one is stored.
    void create_particle_system(const std::string& settings_path, const void* loader_settings = nullptr);
    ParticleSystem* get_particle_system() const { return _system.get(); }

    void render(float rate) override;

private:
    std::unique_ptr<ParticleSystem> _system;
};

}  // namespace ae
