/*
 * Checks what entities answer about themselves. That covers mesh bounds under their world matrix
 * and over their children, name lookup and visibility through the hierarchy, and guidance marks
 * that follow renames. It also covers interaction values kept in a registry by entity name,
 * billboard rotations from a view matrix, and oriented box corners. Each case builds its entities
 * on the stack with children made by new and added through the binding. Interaction values live in
 * a single registry shared by name, so entities with the same name see the same record.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/system/world/billboard.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "support/box_mesh.h"
#include "support/engine_state.h"
#include "support/test_support.h"
#include "world_test_host.h"

namespace {

using ae::Entity;

// Compares component by component within 1e-5 and labels the failing component.
void expect_near(const glm::vec3& actual, const glm::vec3& expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

class QueriesTest : public ae::test::WorldTest {};

// A 45 degree turn about z sends the unit cube's corners to ±√2 on x and y, so the box widens
// there while z keeps 1. With true, the box comes out at the mesh's own half-extents of 1,
// whatever the world matrix.
TEST_F(QueriesTest, MeshBoxesFollowTheWorldMatrix) {
    struct Case {
        const char* name;
        glm::mat4 world;
        glm::vec3 center;
        glm::vec3 half_extents;
    };
    const glm::mat4 identity(1.0f);
    const Case cases[] = {
        {"translate(5, 0, 0) scale(2)", glm::scale(glm::translate(identity, {5, 0, 0}), glm::vec3(2)), {5, 0, 0}, {2, 2, 2}},
        {"45 degrees about z", glm::rotate(identity, glm::radians(45.0f), {0, 0, 1}), {0, 0, 0},
         {std::sqrt(2.0f), std::sqrt(2.0f), 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity entity("model");
        ae::test::give_box_mesh(entity, {-1, -1, -1}, {1, 1, 1});
        entity.set_world_matrix(c.world);
        const ae::EntityBox& box = entity.calculate_bounds(false);
        expect_near(box.center, c.center);
        expect_near(box.half_extents, c.half_extents);
        const ae::BoundingBox& bounds = entity.update_bounding_box();
        expect_near(bounds.min, c.center - c.half_extents);
        expect_near(bounds.max, c.center + c.half_extents);
        expect_near(entity.calculate_bounds(true).half_extents, {1, 1, 1});
    }
}

// The part spans x −1 to 0 and the model 0 to 1, giving centre (0, 0.5, 0.5) and half-extents (1,
// 0.5, 0.5). The child with ignore_parent set is left out of the parent's box even though its own
// box, centred at 10.5, is intact. Translating by z = 5 moves the centre to z = 5.5. An entity
// without a mesh has zero half-extents.
TEST_F(QueriesTest, CamerasAndLightsBelowAModelDoNotWidenItsBox) {
    Entity model("model");
    ae::test::give_box_mesh(model, {0, 0, 0}, {1, 1, 1});
    auto* light = new Entity("light");
    light->ignore_parent = true;
    ae::test::give_box_mesh(*light, {10, 10, 10}, {11, 11, 11});
    model.ensure_binding()->add_child(light);
    auto* part = new Entity("part");
    ae::test::give_box_mesh(*part, {-1, 0, 0}, {0, 1, 1});
    model.ensure_binding()->add_child(part);

    const ae::EntityBox box = model.calculate_bounds(true);
    expect_near(box.center, {0, 0.5f, 0.5f});
    expect_near(box.half_extents, {1, 0.5f, 0.5f});
    expect_near(light->calculate_bounds(true).center, {10.5f, 10.5f, 10.5f});
    const ae::EntityBox moved = model.calculate_bounds_with_matrix(glm::translate(glm::mat4(1.0f), {0, 0, 5}));
    expect_near(moved.center, {0, 0.5f, 5.5f});
    expect_near(Entity("empty").calculate_bounds(false).half_extents, {0, 0, 0});
}

TEST_F(QueriesTest, NamesVisibilityAndGuidanceMarks) {
    Entity root("root");
    auto* a = new Entity("a");
    auto* b = new Entity("b");
    auto* later_a = new Entity("a");
    root.ensure_binding()->add_child(a);
    a->ensure_binding()->add_child(b);
    root.get_binding()->add_child(later_a);
    // a is a direct child added before later_a, and the name lookup returns a.
    EXPECT_EQ(root.find_entity_by_name("a"), a);
    EXPECT_EQ(root.find_entity_by_name("none"), nullptr);

    // Hiding the root leaves b's own flag set. Only the hierarchy check sees the hidden ancestor.
    root.set_visible(false);
    EXPECT_TRUE(b->is_visible());
    EXPECT_FALSE(b->is_visible_in_hierarchy());
    root.set_visible(true);
    EXPECT_TRUE(b->is_visible_in_hierarchy());

    // The call returns later_a, yet it is a that reads as marked afterwards, and the root is not
    // marked.
    EXPECT_EQ(root.mark_guidance_target("a"), later_a);
    EXPECT_TRUE(a->is_guidance_marked());
    EXPECT_FALSE(root.is_guidance_marked());

    // A mark whose name now belongs to a descendant (names change at run time) moves to it.
    Entity holder("t");
    auto* target = new Entity("child");
    holder.ensure_binding()->add_child(target);
    EXPECT_EQ(holder.mark_guidance_target("t"), &holder);
    holder.set_name("holder");
    target->set_name("t");
    EXPECT_EQ(holder.find_guidance_target(), target);
    EXPECT_FALSE(holder.is_guidance_marked());
    EXPECT_TRUE(target->is_guidance_marked());
    EXPECT_EQ(holder.find_guidance_target(), target) << "found again through the child search";
}

// Both entities are named same, so values set through one are read back through the other. Minimum
// and maximum scale are kept even when the minimum is the larger.
TEST_F(QueriesTest, InteractionValuesAreKeptByEntityName) {
    Entity first("same");
    Entity second("same");
    EXPECT_EQ(first.get_touch_zone_radius(), 0.0f);
    first.set_touch_zone_radius(120);
    first.set_min_scale(2);
    first.set_max_scale(0.5f);  // stored as given: no order is enforced
    EXPECT_EQ(second.get_touch_zone_radius(), 120.0f);
    EXPECT_EQ(second.get_min_scale(), 2.0f);
    EXPECT_EQ(second.get_max_scale(), 0.5f);

    float axis[3] = {7, 7, 7};
    // Reading a name that has no record returns without writing, so the 7 stays.
    ae::EntityInteractionInfo::get_instance()->get_value("nobody", "world_rotate_axis", axis);
    EXPECT_EQ(axis[0], 7.0f) << "a name without a record leaves the output alone";
    const float up[3] = {0, 0, 1};
    ae::EntityInteractionInfo::get_instance()->set_value("same", "world_rotate_axis", up);
    ae::EntityInteractionInfo::get_instance()->get_value("same", "world_rotate_axis", axis);
    EXPECT_EQ(glm::vec3(axis[0], axis[1], axis[2]), glm::vec3(0, 0, 1));
}

TEST_F(QueriesTest, InteractionRecordsOfUnknownKeysAndHandlerKeys) {
    ae::EntityInteractionInfo* registry = ae::EntityInteractionInfo::get_instance();
    const float value = 9;
    // Setting any key, even one the registry does not know, makes a zero-filled record for made.
    // That is why its radius then reads 0, while never_set leaves the 7 alone.
    registry->set_value("made", "no_such_key", &value);
    float radius = 7;
    registry->get_value("made", "touch_zone_radius", &radius);
    EXPECT_EQ(radius, 0.0f) << "a key outside the five still makes an all-zero record";
    radius = 7;
    registry->get_value("never_set", "touch_zone_radius", &radius);
    EXPECT_EQ(radius, 7.0f);

    ae::InteractionInfo record;
    ae::test::enable_all_log_levels();
    ae::test::LogCapture log;
    // The typed setter accepts a handler key without logging, yet the getter still returns 0 for
    // it.
    record.set_property_int("handler/click", 5);
    EXPECT_TRUE(log.lines().empty()) << "declared as int, so the typed set passes";
    EXPECT_EQ(record.get_property_int("handler/click"), 0) << "but nothing is kept";
}

// A view matrix that is only a translation by −camera, with no rotation. The camera position is
// then the only input that changes between cases.
glm::mat4 view_from(const glm::vec3& camera) { return glm::translate(glm::mat4(1.0f), -camera); }

// Only kinds 1, 3 and 4 can succeed here. Kind 4 rejects a camera straight above, gives the
// identity for a camera ahead on +y, and gives a −90 degree turn about z (w = s, z = −s) for a
// camera on +x. Kind 3 rejects a camera within 5 degrees of the up axis.
TEST_F(QueriesTest, BillboardRotations) {
    const glm::vec3 y(0, 1, 0);
    const float s = std::sin(glm::pi<float>() / 4);
    struct Case {
        const char* name;
        int kind;
        glm::vec3 camera;
        bool accepted;
        glm::quat expected;  // w, x, y, z
    };
    const Case cases[] = {
        {"upright, camera straight above", 4, {0, 0, 5}, false, {}},
        {"upright, camera ahead", 4, {0, 5, 0}, true, {1, 0, 0, 0}},
        {"upright, camera to the right", 4, {5, 0, 0}, true, {s, 0, 0, -s}},
        {"facing, 5 degrees from the up axis", 3, {5 * std::sin(glm::radians(5.0f)), 0, 5 * std::cos(glm::radians(5.0f))},
         false, {}},
        {"screen aligned, identity view", 1, {0, 0, 0}, true, {1, 0, 0, 0}},
        {"kind 0", 0, {5, 0, 0}, false, {}},
        {"kind 2", 2, {5, 0, 0}, false, {}},
        {"kind 5", 5, {5, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no valid rotation takes. A rejected case must leave it untouched.
        glm::quat out(2, 2, 2, 2);
        EXPECT_EQ(ae::compute_billboard_rotation(c.kind, out, view_from(c.camera), glm::vec3(0), y), c.accepted);
        const glm::quat expected = c.accepted ? c.expected : glm::quat(2, 2, 2, 2);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], expected[i], 1e-5f) << "element " << i;
    }

    // Facing at 45 degrees of elevation: the yaw, then a tilt of 45 degrees towards the camera.
    glm::quat out;
    // With the camera at 45 degrees of elevation on +x, the rotated up axis must point at it,
    // along the normalized (1, 0, 1).
    ASSERT_TRUE(ae::compute_billboard_rotation(3, out, view_from({5, 0, 5}), glm::vec3(0), y));
    expect_near(out * y, glm::normalize(glm::vec3(1, 0, 1)));
}

// The 24 floats are eight xyz corners. For the box −1..1, −2..2, −3..3 moved 10 along x: corner 0
// is (min x, max y, max z) = (9, 2, 3), corner 3 is (11, 2, 3) and corner 6 is (9, −2, −3).
TEST_F(QueriesTest, OrientedBoxCornersOfAnEntity) {
    Entity entity("box");
    ae::test::give_box_mesh(entity, {-1, -2, -3}, {1, 2, 3});
    entity.set_world_matrix(glm::translate(glm::mat4(1.0f), {10, 0, 0}));
    float corners[24];
    ae::OBB::from_entity(&entity, corners);
    expect_near({corners[0], corners[1], corners[2]}, {9, 2, 3});
    expect_near({corners[9], corners[10], corners[11]}, {11, 2, 3});
    expect_near({corners[18], corners[19], corners[20]}, {9, -2, -3});
    ae::OBB::from_entity(nullptr, corners);  // nothing happens

    // from_box takes a centre and half-extents, so corner 3 starts at (1, 1, 1). Turning 90
    // degrees about z maps (x, y) to (−y, x), giving (−1, 1, 1), and scaling by 2 gives (−2, 2,
    // 2). The centre at the origin stays there.
    ae::OBB turned = ae::OBB::from_box({0, 0, 0}, {1, 1, 1});
    turned.transform(glm::scale(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 0, 1}), glm::vec3(2)), corners);
    expect_near(turned.corners[3], {-2, 2, 2});
    expect_near(turned.center, {0, 0, 0});
}

}  // namespace
