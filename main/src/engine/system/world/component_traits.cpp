#include "engine/system/world/component_traits.h"

#include <utility>

namespace ae {

namespace {

template <int... N>
void fill(ComponentTraitsBase** table, std::integer_sequence<int, N...>) {
    ((table[N] = new ComponentTraits<N>()), ...);
}

}  // namespace

ComponentTraitsBase** create_component_traits_table() {
    auto** table = new ComponentTraitsBase*[k_component_kind_count];
    fill(table, std::make_integer_sequence<int, k_component_kind_count>{});
    return table;
}

void destroy_component_traits_table(ComponentTraitsBase** table) {
    if (!table) return;
    for (int i = 0; i < k_component_kind_count; ++i) delete table[i];
    delete[] table;
}

}  // namespace ae
