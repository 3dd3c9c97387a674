/*
 * Checks that SpaceMoveModel drags an entity sideways and, with radius invariance on, keeps its
 * distance to the camera at eye. Each drag is a whole gesture: begin at the screen centre, move to
 * a new x, then clear, all applied to the model with the target. The model is expected to remember
 * a distance per entity from its first drag, forget it when the property is toggled, and measure a
 * new entity afresh even at a reused address.
 */
#include "engine/input/space_move_model.h"

#include <gtest/gtest.h>

#include <new>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "gesture_fixture.h"

namespace ae::test {
namespace {

using glm::vec3;

// The translation column of the world matrix.
vec3 position_of(const Entity& entity) { return vec3(entity.get_world_matrix()[3]); }

class SpaceMoveModelTest : public GestureTest {
protected:
    SpaceMoveModelTest() { look(eye, vec3(0), vec3(0, 1, 0)); }

    void drag(SpaceMoveModel& model, Entity* target, float to_x) {
        for (const GestureEvent& event : {phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, 500, 500), 1),
                                          phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, to_x, 500), 2),
                                          phased(one_finger(GESTURE_CLEAR, to_x, 500), 3)}) {
            model.apply(&event, target);
        }
    }
    float distance(const Entity& entity) const { return glm::distance(position_of(entity), eye); }
    static void place(Entity& entity, const vec3& position) {
        // Replaces the whole world matrix, so any rotation or scale is dropped.
        entity.set_world_matrix(glm::translate(glm::mat4(1.0f), position));
    }

    const vec3 eye{0, 0, 1000};
};

TEST_F(SpaceMoveModelTest, WithoutRadiusInvarianceTheEntityMovesAtItsDepth) {
    Entity* box = add_box("box", vec3(0), vec3(10));
    SpaceMoveModel model(scene.get());
    model.set_property_bool("radius_invariant_enabled", false);
    drag(model, box, 600);
    // 100 pixels of 500 at depth 1000 under fov 90.
    EXPECT_NEAR(position_of(*box).x, 200, 1e-2);
    EXPECT_NEAR(position_of(*box).z, 0, 1e-2);
    EXPECT_EQ(events(), std::vector<std::string>{"box:model_move"});
}

// Repeated drags keep the camera distance of the first one; switching invariance off and on
// measures again.
TEST_F(SpaceMoveModelTest, DragsKeepTheFirstDragsCameraDistance) {
    Entity* box = add_box("box", vec3(0), vec3(10));
    SpaceMoveModel model(scene.get());
    drag(model, box, 600);
    EXPECT_GT(position_of(*box).x, 150);
    EXPECT_NEAR(distance(*box), 1000, 1e-1);
    place(*box, vec3(0, 0, 500));
    drag(model, box, 400);
    EXPECT_LT(position_of(*box).x, -150);
    EXPECT_NEAR(distance(*box), 1000, 1e-1) << "the remembered distance, not the present one";
    // Turning the property off and on drops the remembered distance, so the next drag keeps the
    // present 500.
    model.set_property_bool("radius_invariant_enabled", false);
    model.set_property_bool("radius_invariant_enabled", true);
    place(*box, vec3(0, 0, 500));
    drag(model, box, 600);
    EXPECT_NEAR(distance(*box), 500, 1e-1);
}

// An entity made where a removed one lived gets its own distance, not the removed one's.
TEST_F(SpaceMoveModelTest, ARemovedEntitysDistanceIsNotHandedToItsSuccessor) {
    SpaceMoveModel model(scene.get());
    // Both entities live in this storage, so the second has exactly the first one's address.
    alignas(Entity) unsigned char storage[sizeof(Entity)];
    auto* first = new (storage) Entity("first");
    drag(model, first, 600);
    EXPECT_NEAR(distance(*first), 1000, 1e-1);
    first->mark_removed();
    first->~Entity();
    auto* second = new (storage) Entity("second");
    place(*second, vec3(0, 0, 500));
    drag(model, second, 600);
    EXPECT_NEAR(distance(*second), 500, 1e-1);
    // Placement new frees nothing, so the destructor is run by hand.
    second->~Entity();
}

}  // namespace
}  // namespace ae::test
