// The table of the twelve component kinds' traits the engine context keeps for its lifetime.
#pragma once

namespace ae {

constexpr int k_component_kind_count = 12;

struct ComponentTraitsBase {
    explicit ComponentTraitsBase(int kind_id) : kind(kind_id) {}
    virtual ~ComponentTraitsBase() = default;
    const int kind;
};

template <int N>
struct ComponentTraits : ComponentTraitsBase {
    ComponentTraits() : ComponentTraitsBase(N) {}
};

ComponentTraitsBase** create_component_traits_table();
void destroy_component_traits_table(ComponentTraitsBase** table);

}  // namespace ae
