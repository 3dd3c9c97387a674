#include "engine/input/plane_move_model.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec4.h"
#include "gesture_fixture.h"

namespace ae::test {
namespace {

using glm::vec2;
using glm::vec3;

void expect_near(const vec3& actual, const vec3& expected, float tolerance = 5e-2f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

vec3 position_of(const Entity& entity) { return vec3(entity.get_world_matrix()[3]); }

class PlaneMoveModelTest : public GestureTest {
protected:
    // A drag: its begin at the first point, a move to each further point, an end at the last.
    void drag(PlaneMoveModel& model, Entity* target, const std::vector<vec2>& points) {
        const GestureEvent begin = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, points[0].x, points[0].y), 1);
        model.apply(&begin, target);
        for (size_t i = 1; i < points.size(); ++i) move(model, target, points[i]);
        const GestureEvent end = phased(one_finger(GESTURE_CLEAR, points.back().x, points.back().y), 3);
        model.apply(&end, target);
    }
    void move(PlaneMoveModel& model, Entity* target, const vec2& point) {
        const GestureEvent event = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, point.x, point.y), 2);
        model.apply(&event, target);
    }
};

// The camera 1000 above the ground plane (fov 90, a 1000 x 1000 screen): 100 pixels right of the
// centre cast 200 units right of the camera's foot.
TEST_F(PlaneMoveModelTest, ADragFollowsTheDifferenceOfThePlaneHits) {
    struct Case {
        const char* name;
        vec3 eye;
        vec3 up;
        bool step_limit;
        vec3 expected;
    };
    const Case cases[] = {
        {"looking down", {0, 1000, 0}, {0, 0, -1}, false, {200, 0, 0}},
        {"step limit 80", {0, 1000, 0}, {0, 0, -1}, true, {80, 0, 0}},
        // The plane lies behind every ray: the hits come from its mirror through the camera and
        // the move is turned round.
        {"looking up, mirrored casts", {0, 1000, 0}, {0, 0, 1}, false, {-200, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        look(c.eye, c.eye + (c.up.z < 0 ? vec3(0, -1, 0) : vec3(0, 1, 0)), c.up);
        Entity* box = add_box(c.name, vec3(0), vec3(10));
        PlaneMoveModel model(scene.get());
        model.set_property_bool("limit_step_length_enabled", c.step_limit);
        drag(model, box, {{500, 500}, {600, 500}});
        expect_near(position_of(*box), c.expected);
    }
}

TEST_F(PlaneMoveModelTest, AnUnmovedTouchOrAMissingTargetMovesNothing) {
    Entity* box = add_box("box", vec3(0), vec3(10));
    PlaneMoveModel model(scene.get());
    drag(model, box, {{500, 500}, {500, 500}});
    expect_near(position_of(*box), vec3(0));
    const GestureEvent event = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, 600, 500), 2);
    model.apply(&event, nullptr);
    PlaneMoveModel without_scene(nullptr);
    drag(without_scene, box, {{500, 500}, {600, 500}});
    expect_near(position_of(*box), vec3(0));
}

// The band (0, 300) around the camera's foot: the step that crosses it is applied once, then the
// entity slides along the band until the finger comes back closer than where it crossed.
TEST_F(PlaneMoveModelTest, TheRadiusBandIsCrossedOnceThenSlidUntilTheFingerComesBack) {
    Entity* box = add_box("box", vec3(0), vec3(10));
    PlaneMoveModel model(scene.get());
    model.set_limit_radius(true, 0, 300);
    const GestureEvent begin = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, 500, 500), 1);
    model.apply(&begin, box);
    struct Step {
        vec2 touch;
        vec3 expected;
    };
    const Step steps[] = {
        {{600, 500}, {200, 0, 0}},
        {{700, 500}, {400, 0, 0}},  // crosses: applied unchanged
        {{800, 500}, {400, 0, 0}},  // both hits clamped onto the band: no move outwards
        {{650, 500}, {400, 0, 0}},  // the finger is back inside where it crossed; this step still slides
        {{600, 500}, {300, 0, 0}},  // free again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.touch.x);
        move(model, box, step.touch);
        expect_near(position_of(*box), step.expected);
    }
}

TEST_F(PlaneMoveModelTest, ADragBeginningOutsideTheBandAcceptsOnlyMovesTowardIt) {
    Entity* box = add_box("box", vec3(500, 0, 0), vec3(10));
    PlaneMoveModel model(scene.get());
    model.set_property_bool("limit_radius_enabled", true);
    model.set_property_vec2("limit_radius", ARVec2(0, 300));
    const GestureEvent begin = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, 500, 500), 1);
    model.apply(&begin, box);
    move(model, box, {600, 500});
    expect_near(position_of(*box), vec3(500, 0, 0));
    EXPECT_FALSE(model.accepts_move(box, vec3(10, 0, 0)));
    move(model, box, {390, 500});  // measured from the touch before the refused move
    expect_near(position_of(*box), vec3(280, 0, 0));
    // Back inside, the band's crossing is applied once.
    move(model, box, {500, 500});
    expect_near(position_of(*box), vec3(500, 0, 0));
}

// The far plane 900 from the camera lies above the ground: a box on the ground is beyond it, and
// only moves that bring it closer to the camera are taken.
TEST_F(PlaneMoveModelTest, BeyondTheFarPlaneOnlyMovesTowardTheCameraAreTaken) {
    look({0, 1000, 0}, {0, 0, 0}, {0, 0, -1}, 900);
    Entity* box = add_box("box", vec3(400, 0, 0), vec3(10));
    PlaneMoveModel model(scene.get());
    model.set_property_bool("limit_far_frustum_enabled", true);
    const GestureEvent begin = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, 500, 500), 1);
    model.apply(&begin, box);
    move(model, box, {450, 500});
    expect_near(position_of(*box), vec3(300, 0, 0));
    move(model, box, {550, 500});
    expect_near(position_of(*box), vec3(300, 0, 0));
    // Inside the far plane the move is free.
    look({0, 1000, 0}, {0, 0, 0}, {0, 0, -1}, 5000);
    move(model, box, {500, 500});
    expect_near(position_of(*box), vec3(400, 0, 0));
}

// The end of a drag reports the entity's point in the landscape 1280 x 720 camera image and its
// camera distance, unless the touch zone is on; the bridge event goes out either way.
TEST_F(PlaneMoveModelTest, TheEndReportsTheCameraImagePointUnlessTheTouchZoneIsOn) {
    for (const int touch_zone : {0, 1}) {
        SCOPED_TRACE(touch_zone);
        port.sent.clear();
        port.interaction_finishes.clear();
        scene->get_user_interaction_config().enable_touch_zone = touch_zone;
        Entity* box = add_box(touch_zone ? "zoned" : "box", vec3(0), vec3(10));
        PlaneMoveModel model(scene.get());
        model.set_property_bool("move_end_callback_enabled", true);
        drag(model, box, {{500, 500}, {600, 500}});
        EXPECT_EQ(events(), std::vector<std::string>{box->get_name() + ":model_move"});
        if (touch_zone) {
            EXPECT_TRUE(port.interaction_finishes.empty());
            continue;
        }
        ASSERT_EQ(port.interaction_finishes.size(), 1u);
        EXPECT_NEAR(port.interaction_finishes[0].x, 640, 1e-2);
        EXPECT_NEAR(port.interaction_finishes[0].y, 288, 1e-2);
        EXPECT_NEAR(port.interaction_finishes[0].distance, 1019.8, 1e-1);
    }
}

TEST_F(PlaneMoveModelTest, PropertiesReadBackWhatWasWritten) {
    PlaneMoveModel model(scene.get());
    model.set_property_vec4("move_plane", ARVec4(0, 2, 0, -5));
    const ARVec4 plane = model.get_property_vec4("move_plane");
    EXPECT_EQ(vec3(plane.x, plane.y, plane.z), vec3(0, 1, 0)) << "the normal is normalised";
    EXPECT_EQ(plane.w, -5);
    EXPECT_EQ(model.get_plane()->get_distance(), -5);
    EXPECT_EQ(model.get_property_float("limit_step_length"), 80);
    const ARVec2 radius = model.get_property_vec2("limit_radius");
    EXPECT_EQ(vec2(radius.x, radius.y), vec2(0, 3000));
    model.set_limit_radius(false, 5, 6);
    EXPECT_FALSE(model.get_property_bool("limit_radius_enabled")) << "false changes nothing";
}

}  // namespace
}  // namespace ae::test
