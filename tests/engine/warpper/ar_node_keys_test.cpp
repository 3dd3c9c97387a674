/*
 * Tests ARNode's key-based property setters and getters, and its direct transform, light,
 * material, particle and flag calls, against the components they write. Each edge case runs on a
 * fresh subject entity carrying a transform, a light and a mesh material, plus a child with its
 * own material, so cases cannot see each other's writes. Further tests cover entities lacking
 * those components, which read zeros. They also cover non-finite values and null arguments, each
 * refused with a log line and the entity left as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/base/utils/string_utils.h"
#include "engine/rendering/effect/particle/particle_emitter.h"
#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/light_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/particle_component.h"
#include "engine/system/world/transform_component.h"
#include "node_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

class NodeKeysTest : public NodeTest {
protected:
    // An entity with a transform and a light, and a child with a mesh material of its own.
    Entity* subject(const char* name) {
        Entity* entity = add(name);
        entity->add_component(COMPONENT_TRANSFORM);
        entity->add_component(COMPONENT_LIGHT);
        give_material(entity);
        give_material(add("child", entity));
        return entity;
    }
    // Gives the entity a mesh render component and a new default material to write through.
    static void give_material(Entity* entity) {
        auto* mesh = static_cast<MeshRenderComponent*>(entity->add_component(COMPONENT_MESH_RENDER));
        mesh->material = std::make_shared<NyxaMaterial>();
    }
    // Both accessors dereference the found component without a check, so they may only be used on
    // entities that have that component.
    static NyxaMaterial& material_of(Entity* entity) {
        return *static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER))->material;
    }
    static LightParams& light_of(Entity* entity) {
        return static_cast<LightComponent*>(entity->find_component(COMPONENT_LIGHT))->params;
    }
};

void expect_quat(const ARQuat& q, float x, float y, float z, float w) {
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
    EXPECT_NEAR(q.w, w, 1e-6f);
}

TEST_F(NodeKeysTest, EdgeCasesOfTheKeys) {
    struct Case {
        const char* what;
        std::function<void(ARNode&, Entity&)> act_and_check;
    };
    const Case cases[] = {
        {"a detach flag is set but not answered",
         [](ARNode& n, Entity& e) {
             // The write reaches detach_parent_rotate, but the same key reads back false.
             n.set_property_bool("ditach_parent_rotate", true);
             EXPECT_TRUE(e.detach_parent_rotate);
             EXPECT_FALSE(n.get_property_bool("ditach_parent_rotate"));
         }},
        {"a rotation vector of no angle is the identity, which reads as (0, 0, 1, 0)",
         [](ARNode& n, Entity& e) {
             // w is the angle, and both 0 and 5e-8 count as no angle. The quaternion is first set
             // to a non-identity value, so the identity that follows can only come from the
             // rotation_vec write. That identity reads back as axis (0, 0, 1) with angle 0.
             for (float w : {0.0f, 0.00000005f}) {
                 n.set_property_quat("rotation_quat", ARQuat(0.5f, 0.5f, 0.5f, 0.5f));
                 n.set_property_vec4("rotation_vec", ARVec4(0, 1, 0, w));
                 expect_quat(n.get_property_quat("rotation_quat"), 0, 0, 0, 1);
             }
             const ARVec4 v = n.get_property_vec4("rotation_vec");
             EXPECT_EQ(v.x, 0.0f);
             EXPECT_EQ(v.y, 0.0f);
             EXPECT_EQ(v.z, 1.0f);
             EXPECT_EQ(v.w, 0.0f);
         }},
        {"light colours are stored 0..1 and read 0..255",
         [](ARNode& n, Entity& e) {
             // 255 and 128 are divided by 255, so 128 is stored as 0.5019608 and read back as 128.
             // ground_color reads its alpha as 255 whatever was written.
             n.set_property_vec4("light/color", ARVec4(255, 128, 0, 255));
             const LightParams& l = light_of(&e);
             EXPECT_FLOAT_EQ(l.color[0], 1.0f);
             EXPECT_FLOAT_EQ(l.color[1], 0.5019608f);
             EXPECT_FLOAT_EQ(l.color[2], 0.0f);
             EXPECT_FLOAT_EQ(l.color[3], 1.0f);
             const ARVec4 back = n.get_property_vec4("light/color");
             EXPECT_NEAR(back.y, 128.0f, 1e-4f);
             n.set_property_vec4("light/ground_color", ARVec4(10, 20, 30, 40));
             EXPECT_FLOAT_EQ(n.get_property_vec4("light/ground_color").w, 255.0f);
         }},
        {"set_rotation keeps the axis as given, so a zero axis stores a non-unit quaternion",
         [](ARNode& n, Entity& e) {
             // The quaternion is the axis times sin(45°) with w = cos(45°) ≈ 0.70710677. A zero
             // axis makes x, y and z zero, so the length is 0.707, not 1.
             n.set_rotation(0, 0, 0, 90);
             const glm::quat& q = e.get_transform()->rotation;
             EXPECT_EQ(q.x, 0.0f);
             EXPECT_EQ(q.y, 0.0f);
             EXPECT_EQ(q.z, 0.0f);
             EXPECT_FLOAT_EQ(q.w, 0.70710677f);
         }},
        {"flag 3 changes nothing, flag 5 is the translation detach",
         [](ARNode& n, Entity& e) {
             // Flags 3, 99 and -1 leave visibility and transparency as they were. Flag 5 sets the
             // translation detach, and flag 0 with false hides the entity.
             n.set_flag(3, false);
             n.set_flag(99, false);
             n.set_flag(-1, false);
             EXPECT_TRUE(e.is_visible());
             EXPECT_FALSE(e.is_transparent());
             n.set_flag(5, true);
             EXPECT_TRUE(e.detach_parent_translate);
             n.set_flag(0, false);
             EXPECT_FALSE(e.is_visible());
         }},
        {"offsetRepeat reaches every material of the subtree; other material keys change nothing",
         [](ARNode& n, Entity& e) {
             // roughness and normalScale leave tex_flip at its starting {0, 0, 1, -1}.
             // offsetRepeat then writes {0, 0, 2, 2} into both the entity's material and the
             // child's.
             n.set_material_property("roughness", 0.5f);
             n.set_material_vector_property("normalScale", "3,3");
             EXPECT_EQ(material_of(&e).tex_flip, (std::array<float, 4>{0, 0, 1, -1}));
             n.set_material_vector_property("offsetRepeat", "0,0,2,2");
             EXPECT_EQ(material_of(&e).tex_flip, (std::array<float, 4>{0, 0, 2, 2}));
             EXPECT_EQ(material_of(e.find_entity_by_name("child")).tex_flip, (std::array<float, 4>{0, 0, 2, 2}));
         }},
        {"the world rotation of quarter turns reads back in degrees",
         [](ARNode& n, Entity&) {
             n.set_world_rotation(0, 0, 90);
             // The world rotation comes back as a comma-separated string of degrees, parsed here
             // into a vector.
             const ARVec3 degrees = string_to_vec3(n.get_world_rotation().c_str());
             EXPECT_NEAR(degrees.x, 0.0f, 1e-4f);
             EXPECT_NEAR(degrees.y, 0.0f, 1e-4f);
             EXPECT_NEAR(degrees.z, 90.0f, 1e-4f);
         }},
        {"the name renames the entity; empty reads false",
         [](ARNode& n, Entity& e) {
             n.set_property_string("name", "renamed");
             EXPECT_EQ(e.get_name(), "renamed");
             EXPECT_FALSE(n.get_property_bool("empty"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* entity = subject("subject");
        c.act_and_check(*node(entity), *entity);
    }
}

// With no transform or light, the position reads as zeros in the six-decimal string form, writes
// are dropped, and the light colour reads 0.
TEST_F(NodeKeysTest, AnEntityWithoutItsComponentsReadsZeros) {
    Entity* bare = add("bare");
    ARNode* n = node(bare);
    EXPECT_EQ(n->get_position(), "0.000000,0.000000,0.000000");
    n->set_position(1, 2, 3);
    n->set_property_vec4("light/color", ARVec4(1, 2, 3, 4));
    EXPECT_EQ(n->get_property_vec4("light/color").x, 0.0f);
    bool enabled = true;
    // With no physics component the getter leaves the caller's value untouched, and the key reads
    // false.
    n->get_physics_property("enabled", &enabled);
    n->set_property_bool("physics/enabled", false);
    EXPECT_TRUE(enabled) << "no physics component: the caller's value stays";
    EXPECT_FALSE(n->get_property_bool("physics/enabled"));
    // A node bound to no entity ignores writes; its empty key reads false even though
    // is_empty_node reports true.
    ARNode unbound;
    unbound.set_property_bool("visible", false);
    EXPECT_FALSE(unbound.get_property_bool("empty"));
    EXPECT_TRUE(unbound.is_empty_node());
}

TEST_F(NodeKeysTest, ParticleEmitStatusTakesAnyNonZeroNumber) {
    TempDir dir;
    Entity* sparks = add("sparks");
    auto* component = static_cast<ParticleComponent*>(sparks->add_component(COMPONENT_PARTICLE));
    // A config with an empty particle object is enough to build a system with an emitter.
    component->create_particle_system(dir.write_file("sparks.json", R"({"particle": {}})"));
    ParticleEmitter* emitter = component->get_particle_system()->get_emitter();
    ASSERT_NE(emitter, nullptr);
    struct Case {
        const char* text;
        bool enabled;
    };
    // The values alternate so that each step changes the emitter state: 0 disables it, and any
    // other number, 1 or 7, enables it.
    for (const Case& c : {Case{"0", false}, Case{"1", true}, Case{"0", false}, Case{"7", true}}) {
        node(sparks)->set_particle_system_property("emit_status", c.text);
        EXPECT_EQ(emitter->enabled, c.enabled) << c.text;
    }
}

TEST_F(NodeKeysTest, ValuesThatAreNotFiniteAreRefusedByKey) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Entity* entity = subject("subject");
    ARNode* n = node(entity);
    n->set_position(1, 2, 3);
    const glm::mat4 world = entity->get_world_matrix();
    const float intensity = light_of(entity).intensity;
    // One infinite element is enough for the matrix keys to refuse the whole matrix.
    ARMat44 bad_matrix;
    bad_matrix.w.w = inf;
    struct Case {
        const char* key;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"position", [&] { n->set_property_vec3("position", ARVec3(nan, 0, 0)); }},
        {"scale", [&] { n->set_property_vec3("scale", ARVec3(0, inf, 0)); }},
        {"rotation_quat", [&] { n->set_property_quat("rotation_quat", ARQuat(nan, 0, 0, 0)); }},
        {"world_position", [&] { n->set_property_vec3("world_position", ARVec3(0, 0, -inf)); }},
        {"world_transform", [&] { n->set_property_mat44("world_transform", bad_matrix); }},
        {"transform", [&] { n->set_property_mat44("transform", bad_matrix); }},
        {"rotation_vec", [&] { n->set_property_vec4("rotation_vec", ARVec4(0, 1, 0, nan)); }},
        {"light/intensity", [&] { n->set_property_float("light/intensity", nan); }},
        {"light/direction", [&] { n->set_property_vec3("light/direction", ARVec3(inf, 0, 0)); }},
    };
    // Each key gets its own capture, so one refusal's log line cannot satisfy another key's check.
    // Afterwards position, world matrix and light intensity keep their earlier values, and scale
    // and rotation stay at one and identity.
    for (const Case& c : cases) {
        LogCapture log;
        c.set();
        EXPECT_TRUE(log.contains(std::string("refused a value that is not finite for ") + c.key)) << c.key;
    }
    EXPECT_EQ(n->get_position(), "1.000000,2.000000,3.000000");
    EXPECT_EQ(entity->get_world_matrix(), world);
    EXPECT_EQ(light_of(entity).intensity, intensity);
    EXPECT_EQ(entity->get_transform()->scale, glm::vec3(1.0f));
    EXPECT_EQ(entity->get_transform()->rotation, glm::quat(1, 0, 0, 0));

    // A null sub node, a null pin target and a null physics body each log one refusal and change
    // nothing.
    LogCapture log;
    n->add_sub_node(nullptr);
    n->pin_to_node(nullptr, ARVec3(), ARVec3());
    n->create_physics_body(nullptr, -1);
    EXPECT_EQ(log.lines().size(), 3u) << "each refusal says so";
    EXPECT_EQ(entity->get_screen_anchor(), nullptr);
    EXPECT_EQ(entity->find_component(COMPONENT_PHYSICS), nullptr);
}

}  // namespace
}  // namespace ae::test
