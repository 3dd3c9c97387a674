// The one table of component kinds: per type id, the record type, the class the factory makes and
// the names the factory reports. A kind gets its own class by changing its Type here; until then it
// is a plain Component of its record, so worlds that carry it still load and save unchanged.
#pragma once

#include "engine/physics/physics_component.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/light_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/particle_component.h"
#include "engine/system/world/schema/entity_data.cpb.h"
#include "engine/system/world/transform_component.h"

namespace ae {

// Has no body: create_component_traits_table instantiates ComponentTraits for every id from 0 to
// k_component_kind_count - 1, so each of those ids needs a specialization below, or the build
// fails.
template <int N>
struct ComponentKind;

// For a kind without a class of its own: the factory builds a bare Component<D> over the record
// type.
template <class D>
struct PlainKind {
    using Data = D;
    using Type = Component<D>;
};

// For a kind with its own class: the record type is read from the class's Data, inherited from
// Component<D>, so the class and the record cannot disagree.
template <class T>
struct OwnKind {
    using Data = typename T::Data;
    using Type = T;
};

// name is what get_component_name returns and data_name what get_data_name returns; every
// specialization supplies both as compile-time strings.
template <> struct ComponentKind<COMPONENT_TRANSFORM> : OwnKind<TransformComponent> {
    static constexpr const char* name = "TransformComponent";
    static constexpr const char* data_name = "TransformComponentData";
};
template <> struct ComponentKind<COMPONENT_CAMERA> : OwnKind<CameraComponent> {
    static constexpr const char* name = "CameraComponent";
    static constexpr const char* data_name = "CameraComponentData";
};
// The names follow the pattern of the kind's class plus Data for the record.
template <> struct ComponentKind<COMPONENT_LIGHT> : OwnKind<LightComponent> {
    static constexpr const char* name = "LightComponent";
    static constexpr const char* data_name = "LightComponentData";
};
// This class's apply_data creates child entities, so a failure while applying it also discards the
// children it built.
template <> struct ComponentKind<COMPONENT_BINDING> : OwnKind<BindingComponent> {
    static constexpr const char* name = "BindingComponent";
    static constexpr const char* data_name = "BindingComponentData";
};
// Stored worlds and scripts know this kind's record by its namespaced name.
template <> struct ComponentKind<COMPONENT_POD_RENDER> : PlainKind<cproto::PodRenderComponentData> {
    static constexpr const char* name = "PodRenderComponent";
    // This is the one data_name carrying the namespace prefix, while its name keeps the plain
    // form.
    static constexpr const char* data_name = "cproto::PodRenderComponentData";
};
template <> struct ComponentKind<COMPONENT_GLTF_RENDER> : OwnKind<GltfRenderComponent> {
    static constexpr const char* name = "GltfRenderComponent";
    static constexpr const char* data_name = "GltfRenderComponentData";
};
// Each OwnKind class must be constructible from (owner, traits), because create_component builds
// it that way.
template <> struct ComponentKind<COMPONENT_MESH_RENDER> : OwnKind<MeshRenderComponent> {
    static constexpr const char* name = "MeshRenderComponent";
    static constexpr const char* data_name = "MeshRenderComponentData";
};
template <> struct ComponentKind<COMPONENT_PARTICLE> : OwnKind<ParticleComponent> {
    static constexpr const char* name = "ParticleComponent";
    static constexpr const char* data_name = "ParticleComponentData";
};
template <> struct ComponentKind<COMPONENT_FRAME_PICTURE> : OwnKind<FramePictureComponent> {
    static constexpr const char* name = "FramePictureComponent";
    static constexpr const char* data_name = "FramePictureComponentData";
};
template <> struct ComponentKind<COMPONENT_HUD> : OwnKind<HudComponent> {
    static constexpr const char* name = "HudComponent";
    static constexpr const char* data_name = "HudComponentData";
};
// Animation records load and save through the plain Component and get only the behaviour it
// provides.
template <> struct ComponentKind<COMPONENT_ANIMATION> : PlainKind<cproto::AnimationComponentData> {
    static constexpr const char* name = "AnimationComponent";
    static constexpr const char* data_name = "AnimationComponentData";
};
// PhysicsComponent's Data must be the record type of union member 11, because copy_data_in
// converts that member with as<Data>().
template <> struct ComponentKind<COMPONENT_PHYSICS> : OwnKind<PhysicsComponent> {
    static constexpr const char* name = "PhysicsComponent";
    static constexpr const char* data_name = "PhysicsComponentData";
};

}  // namespace ae
