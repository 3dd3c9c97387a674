// The node's keys: one table per group, each key with its value kind and what a set and a get do
// to the entity. The hooks find the group by the FNV-1a hash of its name, then the key by the hash
// of the name part.
#include <cmath>
#include <map>
#include <typeinfo>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/utils/fnv_hash.h"
#include "engine/log/log.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/light_component.h"
#include "engine/system/world/particle_component.h"
#include "engine/system/world/transform_component.h"
#include "engine/warpper/ar_node.h"

namespace ae {

// What the key tables reach inside a node.
struct NodeKeys {
    // Returns a reference to the node's external-transform flag. The key lambdas can read and
    // write the flag through this reference without being members.
    static bool& external_transform(ARNode& node);
    // Builds a new list on each call through ARNode::collect_materials, starting at the given
    // entity.
    static std::vector<std::shared_ptr<NyxaMaterial>> materials(Entity& entity);
};

namespace {

using Setter = void (*)(ARNode&, Entity&, const void*);
using Getter = void (*)(ARNode&, Entity&, void*);

struct NodeKey {
    // This is the key's name within its group. declare_properties joins it to the group name.
    const char* name;
    // The value kind that declare_properties registers. The value pointer handed to set and get
    // must point to an object of this kind.
    const std::type_info& type;
    // When this is null, on_set_property does nothing for the key, except in the "physics" and
    // "physics_body" groups, which are routed past the table.
    Setter set;
    Getter get;  // null: the key is not answered and reads as its kind's zero
};

struct NodeGroup {
    const char* name;
    std::vector<NodeKey> keys;
    // Values of this group reach bounds, the transform hierarchy, Bullet or the light uniforms: a
    // NaN or an infinity in one is refused whole.
    bool finite_only;
};

template <class T>
const T& in(const void* value) {
    return *static_cast<const T*>(value);
}
template <class T>
T& out(void* value) {
    return *static_cast<T*>(value);
}

// glm::quat's constructor takes w first. Both conversions here pass w, x, y, z in that order.
glm::quat to_glm(const ARQuat& q) { return glm::quat(q.w, q.x, q.y, q.z); }
ARQuat from_glm(const glm::quat& q) { return ARQuat(q.w, q.x, q.y, q.z); }

LightParams* light(Entity& entity) {
    // Null when the entity has no light component. Every light key then sets nothing and leaves a
    // read value untouched.
    auto* component = static_cast<LightComponent*>(entity.find_component(COMPONENT_LIGHT));
    return component ? &component->params : nullptr;
}

ParticleSystem* particles(Entity& entity) {
    // Null when there is no particle component or the component holds no system. The particle keys
    // then do nothing.
    auto* component = static_cast<ParticleComponent*>(entity.find_component(COMPONENT_PARTICLE));
    return component ? component->get_particle_system() : nullptr;
}

// get_hud's result is cast to HudComponent. A null result makes the hud scale and aspect keys do
// nothing.
HudComponent* hud(Entity& entity) { return static_cast<HudComponent*>(entity.get_hud()); }

// Angle w (radians) about the normalised axis; the identity for a negligible angle or no axis.
glm::quat rotation_from_axis_angle(const ARVec4& v) {
    const glm::vec3 axis(v.x, v.y, v.z);
    // Example: (0, 0, 2, 1.5708) normalises the axis to (0, 0, 1) and gives a quarter turn about
    // z. Both (1, 0, 0, 0) and (0, 0, 0, 1) give the identity.
    if (std::fabs(v.w) <= 1e-7f || glm::length(axis) == 0.0f) return glm::quat(1, 0, 0, 0);
    return glm::quat_cast(glm::rotate(glm::mat4(1.0f), v.w, glm::normalize(axis)));
}

// The light's entity turned to face the direction; its half-angle terms in double precision.
glm::quat rotation_towards(const ARVec3& direction) {
    const ARVec3 e = euler_angles_from_direction(direction);
    // The half angles feed the usual Euler-to-quaternion product. Zero angles give cosines of 1
    // and sines of 0, hence w = 1 and x = y = z = 0.
    const float cx = float(std::cos(double(e.x) / 2)), sx = float(std::sin(double(e.x) / 2));
    const float cy = float(std::cos(double(e.y) / 2)), sy = float(std::sin(double(e.y) / 2));
    const float cz = float(std::cos(double(e.z) / 2)), sz = float(std::sin(double(e.z) / 2));
    return glm::quat(cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                     cx * cy * sz - sx * sy * cz);
}

void set_world_rotate_value(Entity& entity, const char* key, const void* value) {
    // Stores the value under the entity's name and the key in the interaction-info singleton.
    // These keys have no getter in the table.
    EntityInteractionInfo::get_instance()->set_value(entity.get_name(), key, value);
}

// Declares t inside the lambda and returns early when the entity has no transform. A getter then
// leaves its output as the caller passed it.
#define TRANSFORM_OR_RETURN            \
    TransformComponent* t = e.get_transform(); \
    if (!t) return

const std::vector<NodeGroup>& node_groups() {
    // Built once, on first use, as a const function-local static that lasts to program end. The
    // index in find_key keeps pointers into it.
    static const std::vector<NodeGroup> s_groups = {
        {"",
         {
             {"name", typeid(std::string), [](ARNode&, Entity& e, const void* v) { e.set_name(in<std::string>(v)); },
              [](ARNode&, Entity& e, void* o) { out<std::string>(o) = e.get_name(); }},
             {"empty", typeid(bool), [](ARNode&, Entity&, const void*) {},
              [](ARNode&, Entity&, void* o) { out<bool>(o) = false; }},
             {"transform", typeid(ARMat44),
              [](ARNode&, Entity& e, const void* v) {
                  TRANSFORM_OR_RETURN;
                  // "transform" is the local matrix and "initial_transform" is a separate matrix.
                  // "world_transform" goes through the entity's own world setters and getters
                  // rather than the component.
                  t->set_local_matrix(in<ARMat44>(v).to_glm());
              },
              [](ARNode&, Entity& e, void* o) {
                  TRANSFORM_OR_RETURN;
                  out<ARMat44>(o) = ARMat44(t->get_local_matrix());
              }},
             {"initial_transform", typeid(ARMat44),
              [](ARNode&, Entity& e, const void* v) {
                  TRANSFORM_OR_RETURN;
                  t->set_initial_matrix(in<ARMat44>(v).to_glm());
              },
              [](ARNode&, Entity& e, void* o) {
                  TRANSFORM_OR_RETURN;
                  out<ARMat44>(o) = ARMat44(t->get_initial_matrix());
              }},
             {"world_transform", typeid(ARMat44),
              [](ARNode&, Entity& e, const void* v) { e.set_world_matrix(in<ARMat44>(v).to_glm()); },
              [](ARNode&, Entity& e, void* o) { out<ARMat44>(o) = ARMat44(e.get_world_matrix()); }},
             {"position", typeid(ARVec3),
              [](ARNode&, Entity& e, const void* v) {
                  TRANSFORM_OR_RETURN;
                  // Writes the component's position field directly. "rotation_quat",
                  // "rotation_vec", "euler_angles" and "scale" likewise write their fields in
                  // place.
                  t->position = in<ARVec3>(v).to_glm();
              },
              [](ARNode&, Entity& e, void* o) {
                  TRANSFORM_OR_RETURN;
                  // The world-position getter below takes column 3 of the world matrix. In glm's
                  // column-major layout, that column is the translation.
                  out<ARVec3>(o) = ARVec3(t->position);
              }},
             {"world_position", typeid(ARVec3),
              [](ARNode&, Entity& e, const void* v) { e.set_world_position(in<ARVec3>(v).to_glm()); },
              [](ARNode&, Entity& e, void* o) { out<ARVec3>(o) = ARVec3(glm::vec3(e.get_world_matrix()[3])); }},
             {"rotation_quat", typeid(ARQuat),
              [](ARNode&, Entity& e, const void* v) {
                  TRANSFORM_OR_RETURN;
                  t->rotation = to_glm(in<ARQuat>(v));
              },
              [](ARNode&, Entity& e, void* o) {
                  TRANSFORM_OR_RETURN;
                  out<ARQuat>(o) = from_glm(t->rotation);
              }},
             {"world_rotation_quat", typeid(ARQuat),
              [](ARNode&, Entity& e, const void* v) { e.set_world_rotation(to_glm(in<ARQuat>(v))); },
              [](ARNode&, Entity& e, void* o) { out<ARQuat>(o) = from_glm(e.get_world_rotation()); }},
             {"rotation_vec", typeid(ARVec4),
              [](ARNode&, Entity& e, const void* v) {
                  TRANSFORM_OR_RETURN;
                  // Axis-angle input. A negligible angle or a zero axis sets the identity rather
                  // than failing.
                  t->rotation = rotation_from_axis_angle(in<ARVec4>(v));
              },
              [](ARNode&, Entity& e, void* o) {
                  TRANSFORM_OR_RETURN;
                  // Read back through ARQuat's axis and angle of the stored rotation, not the
                  // value last set. The result therefore reflects rotations set by quaternion or
                  // Euler angles too.
                  const ARQuat q = from_glm(t->rotation);
                  const ARVec3 axis = q.axis();
                  out<ARVec4>(o) = ARVec4(axis.x, axis.y, axis.z, q.angle());
              }},
             {"euler_angles", typeid(ARVec3),
              [](ARNode&, Entity& e, const void* v) {
                  TRANSFORM_OR_RETURN;
                  // Euler angles go in through ARVec3::to_quaternion and come out through
                  // ARQuat::to_euler_angles.
                  t->rotation = to_glm(in<ARVec3>(v).to_quaternion());
              },
              [](ARNode&, Entity& e, void* o) {
                  TRANSFORM_OR_RETURN;
                  out<ARVec3>(o) = from_glm(t->rotation).to_euler_angles();
              }},
             {"scale", typeid(ARVec3),
              [](ARNode&, Entity& e, const void* v) {
                  TRANSFORM_OR_RETURN;
                  t->scale = in<ARVec3>(v).to_glm();
              },
              [](ARNode&, Entity& e, void* o) {
                  TRANSFORM_OR_RETURN;
                  out<ARVec3>(o) = ARVec3(t->scale);
              }},
             {"world_scale", typeid(ARVec3),
              [](ARNode&, Entity& e, const void* v) { e.set_world_scale(in<ARVec3>(v).to_glm()); },
              [](ARNode&, Entity& e, void* o) { out<ARVec3>(o) = ARVec3(e.get_world_scale()); }},
             {"visible", typeid(bool), [](ARNode&, Entity& e, const void* v) { e.set_visible(in<bool>(v)); },
              [](ARNode&, Entity& e, void* o) { out<bool>(o) = e.is_visible(); }},
             {"touchable", typeid(bool), [](ARNode&, Entity& e, const void* v) { e.set_touchable(in<bool>(v)); },
              [](ARNode&, Entity& e, void* o) { out<bool>(o) = e.is_touchable(); }},
             {"transparent", typeid(bool), [](ARNode&, Entity& e, const void* v) { e.set_transparent(in<bool>(v)); },
              [](ARNode&, Entity& e, void* o) { out<bool>(o) = e.is_transparent(); }},
             {"ditach_parent_rotate", typeid(bool),
              [](ARNode&, Entity& e, const void* v) { e.detach_parent_rotate = in<bool>(v); }, nullptr},
             {"ditach_parent_translate", typeid(bool),
              [](ARNode&, Entity& e, const void* v) { e.detach_parent_translate = in<bool>(v); }, nullptr},
             {"ditach_parent_scale", typeid(bool),
              [](ARNode&, Entity& e, const void* v) { e.detach_parent_scale = in<bool>(v); }, nullptr},
             {"world_rotate_axis", typeid(ARVec3),
              [](ARNode&, Entity& e, const void* v) { set_world_rotate_value(e, "world_rotate_axis", v); }, nullptr},
             {"world_rotate_limit_range", typeid(ARVec2),
              [](ARNode&, Entity& e, const void* v) { set_world_rotate_value(e, "world_rotate_limit_range", v); },
              nullptr},
             {"external_transform_setting_enabled", typeid(bool),
              [](ARNode& n, Entity&, const void* v) { NodeKeys::external_transform(n) = in<bool>(v); },
              [](ARNode& n, Entity&, void* o) { out<bool>(o) = NodeKeys::external_transform(n); }},
             {"virtual_color", typeid(ARVec4),
              [](ARNode&, Entity& e, const void* v) {
                  const ARVec4& c = in<ARVec4>(v);
                  // The four components go to the entity's colour factor in x, y, z, w order. With
                  // no getter, on_get_property writes nothing for this key.
                  e.set_color_factor(c.x, c.y, c.z, c.w);
              },
              nullptr},
             {"touch_zone_radius", typeid(float),
              [](ARNode&, Entity& e, const void* v) { e.set_touch_zone_radius(in<float>(v)); },
              [](ARNode&, Entity& e, void* o) { out<float>(o) = e.get_touch_zone_radius(); }},
             {"enable_render_sort", typeid(bool), [](ARNode&, Entity& e, const void* v) { e.set_render_sort(in<bool>(v)); },
              nullptr},
         },
         true},
        {"physics",
         {
             {"enabled", typeid(bool), nullptr, nullptr},
             {"sync_physics_position", typeid(bool), nullptr, nullptr},
             {"sync_physics_rotation", typeid(bool), nullptr, nullptr},
         },
         false},
        {"physics_body",
         {
             {"force", typeid(ARVec3), nullptr, nullptr},
             {"impluse", typeid(ARVec3), nullptr, nullptr},
             {"torque", typeid(ARVec3), nullptr, nullptr},
             {"torque_impluse", typeid(ARVec3), nullptr, nullptr},
             {"linear_velocity", typeid(ARVec3), nullptr, nullptr},
             {"angular_velocity", typeid(ARVec3), nullptr, nullptr},
             {"angular_factor", typeid(ARVec3), nullptr, nullptr},
             {"gravity", typeid(ARVec3), nullptr, nullptr},
             {"world_transform", typeid(ARMat44), nullptr, nullptr},
         },
         false},
        {"material",
         {
             {"roughness", typeid(float), nullptr, nullptr},
             {"metalness", typeid(float), nullptr, nullptr},
             {"clearCoat", typeid(float), nullptr, nullptr},
             {"clearCoatRoughness", typeid(float), nullptr, nullptr},
             {"reflectivity", typeid(float), nullptr, nullptr},
             {"refractionRatio", typeid(float), nullptr, nullptr},
             {"emissiveIntensity", typeid(float), nullptr, nullptr},
             {"shininess", typeid(float), nullptr, nullptr},
             {"opacity", typeid(float), nullptr, nullptr},
             {"aoMapIntensity", typeid(float), nullptr, nullptr},
             {"lightMapIntensity", typeid(float), nullptr, nullptr},
             {"envMapIntensity", typeid(float), nullptr, nullptr},
             {"displacementScale", typeid(float), nullptr, nullptr},
             {"displacementBias", typeid(float), nullptr, nullptr},
             {"bumpScale", typeid(float), nullptr, nullptr},
             {"offsetRepeat", typeid(ARVec4),
              [](ARNode&, Entity& e, const void* v) {
                  const ARVec4& r = in<ARVec4>(v);
                  // The four components become tex_flip on every material collected from the
                  // entity. An entity with no materials is left unchanged.
                  for (const auto& material : NodeKeys::materials(e)) material->tex_flip = {r.x, r.y, r.z, r.w};
              },
              nullptr},
             {"normalScale", typeid(ARVec2), nullptr, nullptr},
             {"ambient", typeid(ARVec3), nullptr, nullptr},
             {"diffuse", typeid(ARVec3), nullptr, nullptr},
             {"specular", typeid(ARVec3), nullptr, nullptr},
             {"emissive", typeid(ARVec3), nullptr, nullptr},
         },
         false},
        {"light",
         {
             {"color", typeid(ARVec4),
              [](ARNode&, Entity& e, const void* v) {
                  LightParams* l = light(e);
                  if (!l) return;
                  const ARVec4& c = in<ARVec4>(v);
                  // Colour arrives in 0–255 and is stored divided by 255, so (255, 128, 0, 255)
                  // becomes (1, about 0.502, 0, 1). The getter multiplies by 255 again.
                  l->color[0] = c.x / 255.0f;
                  l->color[1] = c.y / 255.0f;
                  l->color[2] = c.z / 255.0f;
                  l->color[3] = c.w / 255.0f;
              },
              [](ARNode&, Entity& e, void* o) {
                  if (LightParams* l = light(e)) {
                      out<ARVec4>(o) = ARVec4(l->color[0] * 255.0f, l->color[1] * 255.0f, l->color[2] * 255.0f,
                                              l->color[3] * 255.0f);
                  }
              }},
             {"ground_color", typeid(ARVec4),
              [](ARNode&, Entity& e, const void* v) {
                  LightParams* l = light(e);
                  if (!l) return;
                  const ARVec4& c = in<ARVec4>(v);
                  // Only three channels are stored. The input's w is ignored, and the getter
                  // always reports 255 for it.
                  l->ground_color[0] = c.x / 255.0f;
                  l->ground_color[1] = c.y / 255.0f;
                  l->ground_color[2] = c.z / 255.0f;
              },
              [](ARNode&, Entity& e, void* o) {
                  if (LightParams* l = light(e)) {
                      out<ARVec4>(o) = ARVec4(l->ground_color[0] * 255.0f, l->ground_color[1] * 255.0f,
                                              l->ground_color[2] * 255.0f, 255.0f);
                  }
              }},
             {"direction", typeid(ARVec3),
              [](ARNode&, Entity& e, const void* v) {
                  LightParams* l = light(e);
                  if (!l) return;
                  const ARVec3& d = in<ARVec3>(v);
                  // The entity is turned to face the direction, and the vector is also stored as
                  // given in the light params. Both happen only when a light exists.
                  e.set_world_rotation(rotation_towards(d));
                  l->direction[0] = d.x;
                  l->direction[1] = d.y;
                  l->direction[2] = d.z;
              },
              [](ARNode&, Entity& e, void* o) {
                  // Returns the stored vector, not one derived from the entity's rotation.
                  if (LightParams* l = light(e)) out<ARVec3>(o) = ARVec3(l->direction[0], l->direction[1], l->direction[2]);
              }},
#define LIGHT_FLOAT(key, field)                                                                          \
    {key, typeid(float),                                                                                 \
     [](ARNode&, Entity& e, const void* v) {                                                             \
         if (LightParams* l = light(e)) l->field = in<float>(v);                                         \
     },                                                                                                  \
     [](ARNode&, Entity& e, void* o) {                                                                   \
         if (LightParams* l = light(e)) out<float>(o) = l->field;                                        \
     }}
             LIGHT_FLOAT("intensity", intensity),
             LIGHT_FLOAT("decay", decay),
             LIGHT_FLOAT("range", range),
             LIGHT_FLOAT("spot_angle", spot_angle),
             LIGHT_FLOAT("penumbra", penumbra),
             LIGHT_FLOAT("cone_cos", spot_cos),
             LIGHT_FLOAT("penumbra_cos", penumbra_cos),
#undef LIGHT_FLOAT
             {"cast_shadow", typeid(bool),
              [](ARNode&, Entity& e, const void* v) {
                  // Like the LIGHT_FLOAT keys, this does nothing when the entity has no light
                  // component.
                  if (LightParams* l = light(e)) l->cast_shadow = in<bool>(v);
              },
              [](ARNode&, Entity& e, void* o) {
                  if (LightParams* l = light(e)) out<bool>(o) = l->cast_shadow;
              }},
         },
         true},
        {"particle",
         {
#define PARTICLE(key, type, call)                                                       \
    {key, typeid(type),                                                                 \
     [](ARNode&, Entity& e, const void* v) {                                            \
         if (ParticleSystem* p = particles(e)) p->call;                                 \
     },                                                                                 \
     nullptr}
             PARTICLE("emit_particle", int, emit_particles(in<int>(v))),
             PARTICLE("emitter_position", ARVec3, set_emitter_position(in<ARVec3>(v).to_glm())),
             PARTICLE("emitter_rotation_axis", ARVec3, set_emitter_rotation_axis(in<ARVec3>(v).to_glm())),
             PARTICLE("emitter_rotation_axis_variance", ARVec3,
                      set_emitter_rotation_axis_variance(in<ARVec3>(v).to_glm())),
             PARTICLE("emitter_rotation_angle_min", float, set_emitter_rotation_angle_min(in<float>(v))),
             PARTICLE("emitter_rotation_angle_max", float, set_emitter_rotation_angle_max(in<float>(v))),
             PARTICLE("shape_strectch_scale", ARVec3, set_shape_stretch_scale(in<ARVec3>(v).to_glm())),
             PARTICLE("emit_status", bool, set_emit_status(in<bool>(v))),
             PARTICLE("emission_rate", float, set_emission_rate(in<float>(v))),
             PARTICLE("particle_stretch_scale", ARVec3, set_particle_stretch_scale(in<ARVec3>(v).to_glm())),
             PARTICLE("particle_velocity", ARVec3, set_particle_velocity(in<ARVec3>(v).to_glm())),
             PARTICLE("particle_velocity_var", ARVec3, set_particle_velocity_var(in<ARVec3>(v).to_glm())),
             PARTICLE("particle_acceleration", ARVec3, set_particle_acceleration(in<ARVec3>(v).to_glm())),
             PARTICLE("particle_acceleration_var", ARVec3, set_particle_acceleration_var(in<ARVec3>(v).to_glm())),
             PARTICLE("particle_size", ARVec4, set_particle_size(in<ARVec4>(v).to_glm())),
             PARTICLE("particle_color_start", ARVec4, set_particle_color_start(in<ARVec4>(v).to_glm())),
             PARTICLE("particle_color_start_var", ARVec4, set_particle_color_start_var(in<ARVec4>(v).to_glm())),
             PARTICLE("particle_color_end", ARVec4, set_particle_color_end(in<ARVec4>(v).to_glm())),
             PARTICLE("particle_color_end_var", ARVec4, set_particle_color_end_var(in<ARVec4>(v).to_glm())),
             PARTICLE("spin_angle_min", float, set_spin_angle_min(in<float>(v))),
             PARTICLE("spin_angle_max", float, set_spin_angle_max(in<float>(v))),
#undef PARTICLE
         },
         false},
        {"hud",
         {
             {"position", typeid(ARVec2),
              [](ARNode&, Entity& e, const void* v) { e.set_hud_position(false, in<ARVec2>(v).x, in<ARVec2>(v).y); },
              nullptr},
             {"position_screen_ratio", typeid(ARVec2),
              [](ARNode&, Entity& e, const void* v) { e.set_hud_position(true, in<ARVec2>(v).x, in<ARVec2>(v).y); },
              nullptr},
             {"scale_screen_ratio", typeid(ARVec2),
              [](ARNode&, Entity& e, const void* v) {
                  // Both components are read from the same ARVec2. The "position" keys above
                  // differ only in the flag passed to set_hud_position.
                  if (HudComponent* h = hud(e)) h->set_scale_screen_ratio(in<ARVec2>(v).x, in<ARVec2>(v).y);
              },
              nullptr},
             {"keep_aspect", typeid(bool),
              [](ARNode&, Entity& e, const void* v) {
                  if (HudComponent* h = hud(e)) h->set_keep_aspect(in<bool>(v));
              },
              nullptr},
         },
         false},
    };
    return s_groups;
}

#undef TRANSFORM_OR_RETURN

struct KeyLookup {
    // Both pointers stay null when either the group or the key name is unknown.
    const NodeGroup* group = nullptr;
    const NodeKey* key = nullptr;
};

KeyLookup find_key(const std::string& group, const std::string& name) {
    using NameTable = std::map<uint64_t, const NodeKey*>;
    // Indexes each group under the FNV-1a hash of its name, with a table of its key-name hashes.
    // If a name repeated within a group, the later key would replace the earlier one.
    static const std::map<uint64_t, std::pair<const NodeGroup*, NameTable>> s_index = [] {
        std::map<uint64_t, std::pair<const NodeGroup*, NameTable>> index;
        for (const NodeGroup& g : node_groups()) {
            auto& entry = index[fnv1a_64(g.name)];
            entry.first = &g;
            for (const NodeKey& k : g.keys) entry.second[fnv1a_64(k.name)] = &k;
        }
        return index;
    }();
    auto g = s_index.find(fnv1a_64(group));
    if (g == s_index.end()) return {};
    // Example: group "light" with name "color" yields the light group and its color entry. "hud"
    // with "visible" finds the group but not the key, and returns an empty lookup.
    auto k = g->second.second.find(fnv1a_64(name));
    if (k == g->second.second.end()) return {};
    return {g->second.first, k->second};
}

// The float components of a value of one of the float kinds; 0 for other kinds.
size_t float_count(const std::type_info& type) {
    // Example: ARVec3 gives 3 and ARMat44 gives 16. bool, int and std::string give 0.
    if (type == typeid(float)) return 1;
    if (type == typeid(ARVec2)) return 2;
    if (type == typeid(ARVec3)) return 3;
    if (type == typeid(ARVec4) || type == typeid(ARQuat)) return 4;
    if (type == typeid(ARMat44)) return 16;
    return 0;
}
// The finiteness check reads these kinds as contiguous floats, so their sizes must match the
// counts above.
static_assert(sizeof(ARVec4) == 4 * sizeof(float) && sizeof(ARQuat) == 4 * sizeof(float) &&
                  sizeof(ARMat44) == 16 * sizeof(float),
              "the value kinds are read as runs of floats");

bool all_finite(const std::type_info& type, const void* value) {
    const auto* floats = static_cast<const float*>(value);
    // Kinds with a count of 0 always pass. An ARVec4 of (1, NaN, 0, 1) fails at its second float.
    for (size_t i = 0; i < float_count(type); ++i) {
        if (!std::isfinite(floats[i])) return false;
    }
    return true;
}

}  // namespace

// Gives the key lambdas access to the node's flag through NodeKeys, which is defined here.
bool& NodeKeys::external_transform(ARNode& node) { return node._external_transform_setting_enabled; }

std::vector<std::shared_ptr<NyxaMaterial>> NodeKeys::materials(Entity& entity) {
    std::vector<std::shared_ptr<NyxaMaterial>> list;
    ARNode::collect_materials(&entity, list);
    return list;
}

void ARNode::declare_properties() {
    for (const NodeGroup& group : node_groups()) {
        // Example: "intensity" in the light group becomes "light/intensity". The unnamed group's
        // "position" stays "position", while the hud's becomes "hud/position".
        const std::string prefix = *group.name ? std::string(group.name) + "/" : std::string();
        for (const NodeKey& key : group.keys) declare_property(prefix + key.name, key.type);
    }
}

void ARNode::on_set_property(const std::string& key, const std::string& group, const std::string& name,
                             const void* value) {
    Entity* entity = get_entity();
    if (!entity) return;
    // A key without a group arrives with an empty name as well.
    const KeyLookup found = find_key(group, group.empty() ? key : name);
    // Example: "visible" arrives with an empty group and name and is looked up in the unnamed
    // group. "light/color" arrives as group "light" with name "color". Unknown keys are ignored.
    if (!found.key) return;
    // Only the unnamed and light groups check their values. An ARVec3 of (1, NaN, 0) for
    // "position" is refused before any setter runs.
    if (found.group->finite_only && !all_finite(found.key->type, value)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "refused a value that is not finite for %s\n", key.c_str());
        return;
    }
    // "physics" goes to set_physics_property, and "physics_body" goes to the body's own setter
    // with the declared kind. Neither uses the table's null setters, and a missing body means
    // nothing is set.
    if (group == "physics") {
        set_physics_property(name, in<bool>(value));
    } else if (group == "physics_body") {
        if (ARPhysicsBody* body = get_physics_body()) body->set_property_value(name, value, found.key->type);
    } else if (found.key->set) {
        found.key->set(*this, *entity, value);
    }
}

void ARNode::on_get_property(const std::string& key, const std::string& group, const std::string& name,
                             void* value) {
    Entity* entity = get_entity();
    if (!entity) return;
    const KeyLookup found = find_key(group, group.empty() ? key : name);
    // Reads are not checked for finiteness. An unknown key, a missing getter or a missing
    // component leaves the value as the caller passed it.
    if (!found.key) return;
    if (group == "physics") {
        // The value is cast to bool*, matching the kind declared for every physics key.
        get_physics_property(name, static_cast<bool*>(value));
    } else if (group == "physics_body") {
        if (ARPhysicsBody* body = get_physics_body()) body->get_property_value(name, value, found.key->type);
    } else if (found.key->get) {
        found.key->get(*this, *entity, value);
    }
}

}  // namespace ae
