// The component type ids. They double as the member numbers of a component record in an entity
// record, so they are part of every saved world and must never be renumbered.
#pragma once

namespace ae {

enum ComponentType : int {
    COMPONENT_TRANSFORM = 0,
    COMPONENT_CAMERA = 1,
    COMPONENT_LIGHT = 2,
    COMPONENT_BINDING = 3,
    COMPONENT_POD_RENDER = 4,
    COMPONENT_GLTF_RENDER = 5,
    COMPONENT_MESH_RENDER = 6,
    COMPONENT_PARTICLE = 7,
    COMPONENT_FRAME_PICTURE = 8,
    COMPONENT_HUD = 9,
    COMPONENT_ANIMATION = 10,
    COMPONENT_PHYSICS = 11,
};

constexpr int k_component_kind_count = 12;

// Whether `type_id` names one of the kinds above; scripts and Java hand in any number.
constexpr bool is_component_type_id(long long type_id) { return type_id >= 0 && type_id < k_component_kind_count; }

}  // namespace ae
