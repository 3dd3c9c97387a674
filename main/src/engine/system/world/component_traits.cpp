/*
 * Implements ComponentTraits<N> for each type id through reflection: the member of the component
 * record union whose discriminant is N is copied as a dynamic value into and out of the
 * component's own message, so no per-kind copy code exists. create_component_traits_table
 * allocates one traits object per id from 0 to k_component_kind_count - 1 through a fold over an
 * integer sequence. destroy_component_traits_table deletes those objects and the array.
 */
#include "engine/system/world/component_traits.h"

#include <capnp/dynamic.h>
#include <capnp/schema.h>

#include <utility>

#include "engine/system/world/component_kinds.h"

namespace ae {

namespace {

// The union member whose discriminant is `type_id`; every member is a struct at pointer 0, so the
// reflective accessors serve all kinds with one piece of code.
capnp::StructSchema::Field union_member(int type_id) {
    const auto members = capnp::Schema::from<cproto::ComponentDataUnion>().getUnionFields();
    for (auto member : members) {
        // The search matches on the discriminant, not on the member's position, and runs on every
        // copy.
        if (member.getProto().getDiscriminantValue() == type_id) return member;
    }
    return members[0];  // unreachable for the ids of the kind table
}

// Expands to table[0] = new ComponentTraits<0>(), and so on through the last id.
template <int... N>
void fill(ComponentTraitsTable table, std::integer_sequence<int, N...>) {
    ((table[N] = new ComponentTraits<N>()), ...);
}

}  // namespace

template <int N>
BaseComponent* ComponentTraits<N>::create_component(Entity* owner) {
    return new typename ComponentKind<N>::Type(owner, this);
}

template <int N>
void ComponentTraits<N>::copy_data_in(capnp::MallocMessageBuilder* builder,
                                      cproto::ComponentDataUnion::Reader element) {
    using Data = typename ComponentKind<N>::Data;
    // An element of another kind leaves the holder with a default record of this kind rather than
    // copying a mismatched member.
    if (static_cast<int>(element.which()) != N) {
        builder->initRoot<Data>();
        return;
    }
    // setRoot copies the member's struct into the holder's message, so the result does not depend
    // on the source message staying alive.
    builder->setRoot(capnp::toDynamic(element).get(union_member(N)).template as<Data>());
}

template <int N>
void ComponentTraits<N>::copy_data_out(cproto::ComponentDataUnion::Builder element,
                                       capnp::MallocMessageBuilder* builder) {
    using Data = typename ComponentKind<N>::Data;
    // Without a holder, a default reader is written, so the element still becomes this kind's
    // member, with default fields.
    const typename Data::Reader record = builder ? builder->getRoot<Data>().asReader() : typename Data::Reader();
    capnp::toDynamic(element).set(union_member(N), capnp::toDynamic(record));
}

template <int N>
unsigned ComponentTraits<N>::get_frame_steps() const {
    return frame_steps_of<typename ComponentKind<N>::Type>();
}

template <int N>
const char* ComponentTraits<N>::get_component_name() const {
    return ComponentKind<N>::name;
}

template <int N>
const char* ComponentTraits<N>::get_data_name() const {
    return ComponentKind<N>::data_name;
}

ComponentTraitsTable create_component_traits_table() {
    auto table = new ComponentTraitsBase*[k_component_kind_count];
    // Every slot from 0 to k_component_kind_count - 1 is filled, so find_component_traits only
    // finds a null slot through a table it was not given from here.
    fill(table, std::make_integer_sequence<int, k_component_kind_count>{});
    return table;
}

void destroy_component_traits_table(ComponentTraitsTable table) {
    if (!table) return;
    for (int i = 0; i < k_component_kind_count; ++i) delete table[i];
    delete[] table;
}

}  // namespace ae
