// The record holder every component kind shares: a private message whose root is the kind's data
// record D. Kinds derive from Component<D>; a kind with no working fields of its own is simply
// Component<D>, and its record still loads and saves unchanged.
#pragma once

#include <capnp/generated-header-support.h>
#include <capnp/message.h>

#include <memory>

#include "engine/system/world/base_component.h"
#include "engine/system/world/record_message.h"

namespace ae {

template <class D>
class ComponentWithData : public BaseComponent {
public:
    using Data = D;
    using BaseComponent::BaseComponent;

    capnp::MallocMessageBuilder* create_message_builder() override {
        _message = make_record_message(k_component_record_first_segment_words);
        return _message.get();
    }
    capnp::MallocMessageBuilder* get_message_builder() const override { return _message.get(); }
    const capnp::_::RawSchema* get_schema() const override { return &capnp::_::rawSchema<D>(); }

    // The record. Both creation paths make the holder first; a component used before that gets
    // one here rather than a null dereference.
    typename D::Builder get_data() {
        if (!_message) create_message_builder();
        return _message->getRoot<D>();
    }

private:
    std::unique_ptr<capnp::MallocMessageBuilder> _message;
};

template <class D>
class Component : public ComponentWithData<D> {
public:
    using ComponentWithData<D>::ComponentWithData;
};

}  // namespace ae
