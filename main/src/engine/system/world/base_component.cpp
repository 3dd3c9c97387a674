/*
 * Gives BaseComponent's hooks empty bodies, so a kind overrides only the ones it uses, and reports
 * each component's construction and destruction to note_world_object_lifetime.
 */
#include "engine/system/world/base_component.h"

#include "engine/system/world/component_traits.h"
#include "engine/system/world/world_object_lifetime.h"

namespace ae {

BaseComponent::BaseComponent(Entity* entity, ComponentTraitsBase* traits) : _entity(entity), _traits(traits) {
    // The report comes from the base constructor, so every kind is counted before its own
    // constructor body runs.
    note_world_object_lifetime(this, WorldObjectKind::Component, true);
}

void BaseComponent::on_create() {}
void BaseComponent::release() {}
void BaseComponent::on_removed() {}
void BaseComponent::apply_data() {}
void BaseComponent::on_attached() {}
void BaseComponent::write_back() {}
void BaseComponent::update(float) {}
void BaseComponent::render(float) {}
void BaseComponent::late_update(float) {}
BaseComponent::~BaseComponent() { note_world_object_lifetime(this, WorldObjectKind::Component, false); }
void BaseComponent::pause() {}
void BaseComponent::resume() {}
void BaseComponent::reset() {}

int BaseComponent::get_type_id() const { return _traits ? _traits->get_type_id() : -1; }

// Without traits there are no step bits to read, so the entity calls every pass.
unsigned BaseComponent::get_frame_steps() const { return _traits ? _traits->get_frame_steps() : COMPONENT_STEPS_ALL; }

}  // namespace ae
