// What every component of an entity offers the world: lifecycle hooks called at fixed moments, the
// three per-frame passes, and access to the record that holds its persistent values. Kinds override
// only the hooks they need, so the passes cost one virtual call per component and no lookup.
#pragma once

#include "engine/system/world/record_message.h"
#include <type_traits>

namespace capnp {
class MallocMessageBuilder;
namespace _ {
struct RawSchema;
}
}  // namespace capnp

namespace ae {

class Entity;
class ComponentTraitsBase;
class BaseComponent;

// The per-frame steps of a component kind, as bits: an entity calls only the steps some component
// of it overrides, so a walk over entities whose components do nothing in a step does not load
// those components at all.
enum ComponentStep : unsigned {
    COMPONENT_STEP_UPDATE = 1u,
    COMPONENT_STEP_RENDER = 2u,
    COMPONENT_STEP_LATE_UPDATE = 4u,
    COMPONENT_STEPS_ALL = 7u,
};

// The steps the class T overrides (or inherits an override of), known from the types alone.
template <class T>
constexpr unsigned frame_steps_of() {
    using Step = void (BaseComponent::*)(float);
    return (std::is_same<decltype(&T::update), Step>::value ? 0u : COMPONENT_STEP_UPDATE) |
           (std::is_same<decltype(&T::render), Step>::value ? 0u : COMPONENT_STEP_RENDER) |
           (std::is_same<decltype(&T::late_update), Step>::value ? 0u : COMPONENT_STEP_LATE_UPDATE);
}

class BaseComponent {
public:
    // A component belongs to `entity` for its whole life; `traits` made it and knows its kind.
    BaseComponent(Entity* entity, ComponentTraitsBase* traits);
    BaseComponent(const BaseComponent&) = delete;
    BaseComponent& operator=(const BaseComponent&) = delete;

    // The declaration order is the dispatch order the entity code relies on; keep it.
    // Right after creation, before the record holder exists.
    virtual void on_create();
    // When the owner entity is destroyed.
    virtual void release();
    // When the owner entity is marked removed.
    virtual void on_removed();
    // After the record holder is made and filled: copy the record into the working fields.
    virtual void apply_data();
    // After the component has joined its entity.
    virtual void on_attached();
    // Before the record is saved: copy the working fields into the record.
    virtual void write_back();
    virtual void update(float rate);
    virtual void render(float rate);
    virtual void late_update(float rate);
    // Replaces the record holder with a new, empty one and returns it. Its first segment holds
    // `first_segment_words`: what the record to be copied in takes, so memory follows the record.
    virtual capnp::MallocMessageBuilder* create_message_builder(unsigned first_segment_words) = 0;
    capnp::MallocMessageBuilder* create_message_builder() {
        return create_message_builder(k_component_first_segment_words);
    }
    virtual capnp::MallocMessageBuilder* get_message_builder() const = 0;
    // The schema of the record, for access by field name.
    virtual const capnp::_::RawSchema* get_schema() const = 0;
    virtual ~BaseComponent();
    virtual void pause();
    virtual void resume();
    virtual void reset();

    Entity* get_entity() const { return _entity; }
    ComponentTraitsBase* get_traits() const { return _traits; }
    // The kind's type id, or -1 for a component made without traits.
    int get_type_id() const;
    // The kind's ComponentStep bits; all of them for a component made without traits.
    unsigned get_frame_steps() const;

private:
    Entity* const _entity;
    ComponentTraitsBase* const _traits;
};

}  // namespace ae
