// What the filter manager's bindings do beyond the generator's stock output. Included by the
// generated module only.
//
// The manager is a singleton that can be released and made anew, possibly at the same address,
// while scripts still hold the old one. Each state remembers which manager it was handed and the
// release count at that time; before a binding takes the manager from a script, a state whose
// manager has been released since cuts that userdata off, so the call meets a null self (the self
// error) instead of freed memory, and the next get_instance hands out a fresh userdata.
#pragma once

#include <string>

#include "engine/bindings/binding_support.h"
#include "engine/filter_framework/filter_manager.h"

namespace ae {

// The self conversion of the manager's methods: the pointer in the userdata at `index`, after
// cutting off a released manager.
void* filter_manager_self(lua_State* state, int index, void* fallback);

// get_instance's push: pushes `manager` and remembers it for the state.
void push_filter_manager(lua_State* state, void* manager, const char* type);

// The numbered lists reach the engine only when the script's value became a map; anything else
// has been logged by the conversion and changes nothing.
inline bool update_point_list(FilterManager* self, const std::string& filter_id, const std::string& name,
                              const ScriptTable& points) {
    const MapData* map = points;
    return map != nullptr && self->update_property_point_mapdata(filter_id, name, *map);
}

inline bool update_attribute_list(FilterManager* self, const std::string& filter_id, const std::string& name,
                                  const ScriptTable& vertices) {
    const MapData* map = vertices;
    return map != nullptr && self->update_property_attribute(filter_id, name, *map);
}

inline bool update_index_list(FilterManager* self, const std::string& filter_id, const ScriptTable& indices) {
    const MapData* map = indices;
    return map != nullptr && self->update_property_indices(filter_id, *map);
}

}  // namespace ae
