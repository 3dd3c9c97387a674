/*
 * Owns and drives a ParticleComponent's particle system: create_particle_system builds a system
 * bound to this component, and render advances it by the frame's time and then draws it, only
 * while the entity is visible in its hierarchy.
 */
#include "engine/system/world/particle_component.h"

#include <utility>

#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/system/world/entity.h"

namespace ae {

ParticleComponent::ParticleComponent(Entity* entity, ComponentTraitsBase* traits) : Component(entity, traits) {}

ParticleComponent::~ParticleComponent() = default;

void ParticleComponent::create_particle_system(const std::string& settings_path, const void* loader_settings) {
    // The old system stays alive in `previous` while the new one is built, and is destroyed when
    // the function returns.
    std::unique_ptr<ParticleSystem> previous = std::move(_system);
    _system = std::make_unique<ParticleSystem>(this, settings_path, loader_settings);
}

void ParticleComponent::render(float rate) {
    if (!_system || !get_entity()->is_visible_in_hierarchy()) return;
    const int milliseconds = frame_milliseconds(rate);
    // A zero or negative millisecond count becomes an update by 0.
    _system->update(milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0u);
    _system->draw();
}

}  // namespace ae
