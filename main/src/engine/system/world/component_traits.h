// The factory of one component kind: makes the component and copies its record between the
// component's own holder and the member of an entity record that carries it.
#pragma once

#include <capnp/message.h>

#include "engine/system/world/base_component.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class Entity;

class ComponentTraitsBase {
public:
    virtual ~ComponentTraitsBase() = default;
    // A component of this kind for `owner`, working fields at their construction values, no holder.
    virtual BaseComponent* create_component(Entity* owner) = 0;
    // Sets the holder's root to a deep copy of the element's member of this kind.
    virtual void copy_data_in(capnp::MallocMessageBuilder* builder, cproto::ComponentDataUnion::Reader element) = 0;
    // Makes the element this kind's member, holding a deep copy of the holder's root.
    virtual void copy_data_out(cproto::ComponentDataUnion::Builder element, capnp::MallocMessageBuilder* builder) = 0;
    virtual bool has_data() const = 0;
    virtual int get_type_id() const = 0;
    // The ComponentStep bits of the kind's class; all of them unless a kind knows better.
    virtual unsigned get_frame_steps() const { return COMPONENT_STEPS_ALL; }
    virtual const char* get_component_name() const = 0;
    virtual const char* get_data_name() const = 0;
};

template <int N>
class ComponentTraits final : public ComponentTraitsBase {
public:
    BaseComponent* create_component(Entity* owner) override;
    void copy_data_in(capnp::MallocMessageBuilder* builder, cproto::ComponentDataUnion::Reader element) override;
    void copy_data_out(cproto::ComponentDataUnion::Builder element, capnp::MallocMessageBuilder* builder) override;
    bool has_data() const override { return true; }
    int get_type_id() const override { return N; }
    unsigned get_frame_steps() const override;
    const char* get_component_name() const override;
    const char* get_data_name() const override;
};

}  // namespace ae
