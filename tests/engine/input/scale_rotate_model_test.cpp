/*
 * Drives ScaleModel and RotateModel with synthetic gesture events and checks the world scale or
 * rotation they leave on an entity, plus the events they report. Gestures go in through each
 * model's apply with the target, as phased events where 1 begins, 2 moves and 3 ends a gesture.
 * The scale fixture replaces the wall clock with s_now_ms so the gap between begin and move is
 * exactly 25 ms. The rotate fixture sets a level camera, and its tests write per-entity axes and
 * angle limits into the EntityInteractionInfo singleton before building each model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/utils/clock.h"
#include "engine/input/rotate_model.h"
#include "engine/input/scale_model.h"
#include "engine/system/world/entity_interaction_info.h"
#include "gesture_fixture.h"

namespace ae::test {
namespace {

using glm::vec2;
using glm::vec3;

// Read by manual_clock; the fixture starts it at 1000 and pinch advances it, so speeds come from
// exact millisecond gaps.
uint64_t s_now_ms = 0;
uint64_t manual_clock() { return s_now_ms; }

class ScaleModelTest : public GestureTest {
protected:
    ScaleModelTest() {
        // Installed before any gesture is applied, so every timestamp the model reads comes from
        // s_now_ms.
        set_wall_clock_source(&manual_clock);
        s_now_ms = 1000;
        model.set_gesture_direction(GESTURE_TWO_FINGER_UNPINCH, SCALE_UP);
        model.set_gesture_direction(GESTURE_TWO_FINGER_PINCH, SCALE_DOWN);
    }
    // s_now_ms is static, so the clock source is cleared as each fixture ends rather than left
    // pointing at it.
    ~ScaleModelTest() override { set_wall_clock_source(nullptr); }

    // Begin, then one move 25 ms later.
    void pinch(Entity* target, const GestureEvent& move) {
        // Both events carry the same finger data; only their phase differs.
        const GestureEvent begin = phased(move, 1);
        model.apply(&begin, target);
        s_now_ms += 25;
        const GestureEvent step = phased(move, 2);
        model.apply(&step, target);
    }

    ScaleModel model{scene.get()};
};

// Fingers that travel 10 pixels each over 25 ms double the scale (2 ^ (20 x 25 / 500)).
TEST_F(ScaleModelTest, TheStepFollowsTheFingersTravelAndItsBounds) {
    struct Case {
        const char* name;
        int kind;
        bool two_fingers;
        float start_scale;
        float max_scale;
        float expected;
    };
    // From 1.5 with max 2 a doubling would reach 3, so the scale stays 1.5 rather than stopping at
    // 2; the scroll kind is mapped to neither direction, so its step is 1.
    const Case cases[] = {
        {"up doubles", GESTURE_TWO_FINGER_UNPINCH, true, 1, 0, 2},
        {"down halves", GESTURE_TWO_FINGER_PINCH, true, 1, 0, 0.5f},
        {"one finger changes nothing", GESTURE_TWO_FINGER_UNPINCH, false, 1, 0, 1},
        {"a kind of neither direction changes nothing", GESTURE_TWO_FINGER_SCROLL, true, 1, 0, 1},
        {"a step beyond the max is refused, not clamped", GESTURE_TWO_FINGER_UNPINCH, true, 1.5f, 2, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box per case, so no case inherits another's scale or max.
        Entity* box = add_box(c.name, vec3(0), vec3(10));
        box->set_world_scale(vec3(c.start_scale));
        // A max of 0 in the table leaves the box with whatever max it was built with.
        if (c.max_scale > 0) box->set_max_scale(c.max_scale);
        pinch(box, c.two_fingers ? two_fingers(c.kind, 500, 500, 10, 0) : one_finger(c.kind, 500, 500, 10, 0));
        const vec3 scale = box->get_world_scale();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(scale[i], c.expected, 1e-4f);
    }
}

// 4672 from the camera, twice the unit distance, the growth beyond 1 doubles: 2 becomes 3; a step
// whose factor is 1 stays 1.
TEST_F(ScaleModelTest, TheDistanceFactorGrowsFarEntitiesFaster) {
    model.set_property_bool("up_distance_factor_enabled", true);
    // The camera sits at height 1000, so y = 1000 - 4672 puts the box 4672 below it.
    Entity* far = add_box("far", vec3(0, 1000 - 4672, 0), vec3(10));
    pinch(far, two_fingers(GESTURE_TWO_FINGER_UNPINCH, 500, 500, 10, 0));
    EXPECT_NEAR(far->get_world_scale().x, 3, 1e-3);
    pinch(far, two_fingers(GESTURE_TWO_FINGER_UNPINCH, 500, 500, 0, 0));
    EXPECT_NEAR(far->get_world_scale().x, 3, 1e-3);
    EXPECT_TRUE(model.get_property_bool("up_distance_factor_enabled"));
    EXPECT_FALSE(model.get_property_bool("down_distance_factor_enabled"));
}

TEST_F(ScaleModelTest, TheEndIsReportedOnlyWhenTheClearIsFlagged) {
    Entity* box = add_box("box", vec3(0), vec3(10));
    // The unflagged clear goes first, so a report from it would show up as a second entry.
    for (const bool flag : {false, true}) {
        const GestureEvent end = phased(one_finger(GESTURE_CLEAR, 500, 500, 0, 0, flag), 3);
        model.apply(&end, box);
    }
    EXPECT_EQ(events(), std::vector<std::string>{"box:model_scale"});
}

TEST_F(ScaleModelTest, AKindIsNeverBothDirections) {
    // Giving pinch to up takes it away from down, which is left at -1, the value for no kind.
    model.set_gesture_direction(GESTURE_TWO_FINGER_PINCH, SCALE_UP);
    EXPECT_EQ(model.get_up_kind(), GESTURE_TWO_FINGER_PINCH);
    EXPECT_EQ(model.get_down_kind(), -1);
    model.set_gesture_direction(GESTURE_TWO_FINGER_PINCH, 3);
    EXPECT_EQ(model.get_up_kind(), GESTURE_TWO_FINGER_PINCH) << "other directions change nothing";
}

// The camera 1000 in front of the origin, level, on a 1000 x 1000 screen.
class RotateModelTest : public GestureTest {
protected:
    RotateModelTest() { look({0, 0, 1000}, vec3(0), {0, 1, 0}); }

    // A scroll from the centre through each point, without its end.
    void scroll(RotateModel& model, Entity* target, const std::vector<vec2>& points) {
        const GestureEvent begin = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, 500, 500), 1);
        model.apply(&begin, target);
        for (const vec2& point : points) {
            const GestureEvent move = phased(one_finger(GESTURE_SINGLE_FINGER_SCROLL, point.x, point.y), 2);
            model.apply(&move, target);
        }
    }
    static void set_axis(const std::string& name, const vec3& axis) {
        const float values[3] = {axis.x, axis.y, axis.z};
        EntityInteractionInfo::get_instance()->set_value(name, "world_rotate_axis", values);
    }
    static void set_range(const std::string& name, float min, float max) {
        const float values[2] = {min, max};
        EntityInteractionInfo::get_instance()->set_value(name, "world_rotate_limit_range", values);
    }
    // Degrees of the rotation's turn about the axis.
    static float degrees_about(const glm::quat& rotation, const vec3& axis) {
        const glm::quat twist = twist_about_axis(rotation, axis);
        // The twist's w is the cosine of half the angle; fabs folds q and -q together, fmin keeps
        // acos in its domain when rounding pushes |w| past 1, and 57.29578 converts radians to
        // degrees.
        return 2.0f * std::acos(std::fmin(1.0f, std::fabs(twist.w))) * 57.29578f;
    }
};

// The sphere point of a screen point for an arcball spanning twice the screen.
vec3 free_sphere_point(const vec2& point) {
    // Maps pixel 0 to -1 and 1999 to 1, with y flipped so screen-down is sphere-down; z then puts
    // the point on the unit sphere.
    const float x = point.x * 2.0f / 1999.0f - 1.0f;
    const float y = 1.0f - point.y * 2.0f / 1999.0f;
    return {x, y, std::sqrt(1.0f - x * x - y * y)};
}

// The anchor starts at the screen size: the turn is four times the angle between its sphere point
// and that of the anchor moved by the finger's travel.
TEST_F(RotateModelTest, AFreeHorizontalDragTurnsAboutTheCameraUpAxisByFourTimesTheArcballAngle) {
    Entity* box = add_box("box", vec3(0), vec3(10));
    RotateModel model(scene.get());
    scroll(model, box, {{600, 500}});
    const float arc = std::acos(glm::dot(free_sphere_point({1000, 1000}), free_sphere_point({1100, 1000})));
    const glm::quat rotation = box->get_world_rotation();
    // 2 acos(w) is the full rotation angle of the stored quaternion.
    EXPECT_NEAR(2.0f * std::acos(rotation.w), 4.0f * arc, 1e-3);
    // The rotation axis must point along +y, the camera's up.
    EXPECT_GT(glm::normalize(vec3(rotation.x, rotation.y, rotation.z)).y, 0.999f);
    const GestureEvent end = phased(one_finger(GESTURE_CLEAR, 600, 500), 3);
    model.apply(&end, box);
    EXPECT_EQ(events(), std::vector<std::string>{"box:model_rotate"});
}

TEST_F(RotateModelTest, AboutAnAxisOnlyThatAxisTurns) {
    Entity* horizontal = add_box("horizontal", vec3(0), vec3(10));
    Entity* vertical = add_box("vertical", vec3(0), vec3(10));
    // An axis of length 2 is expected to give a pure y turn, the same as a unit axis.
    set_axis("horizontal", {0, 2, 0});
    set_axis("vertical", {0, 1, 0});
    RotateModel model(scene.get());
    scroll(model, horizontal, {{600, 500}});
    const glm::quat turned = horizontal->get_world_rotation();
    EXPECT_GT(degrees_about(turned, {0, 1, 0}), 10);
    EXPECT_NEAR(turned.x, 0, 1e-5);
    EXPECT_NEAR(turned.z, 0, 1e-5);
    // A vertical drag has no component about the vertical axis, so the turn stays near zero.
    scroll(model, vertical, {{500, 600}});
    EXPECT_NEAR(degrees_about(vertical->get_world_rotation(), {0, 1, 0}), 0, 1e-2);
}

// Each 100-pixel step turns about 23 degrees: a valid range (-45, 45) stops the second one; the
// invalid ranges limit nothing.
TEST_F(RotateModelTest, AValidAngleRangeStopsTheTurnAndInvalidOnesLimitNothing) {
    struct Case {
        vec2 range;
        bool limited;
    };
    const Case cases[] = {{{-45, 45}, true}, {{0, 0}, false}, {{-200, 10}, false}, {{10, 20}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.x << ", " << c.range.y);
        // The case's index from pointer arithmetic gives each case its own entity name and
        // interaction entry.
        const std::string name = "box" + std::to_string(&c - cases);
        Entity* box = add_box(name, vec3(0), vec3(10));
        set_axis(name, {0, 1, 0});
        set_range(name, c.range.x, c.range.y);
        RotateModel model(scene.get());
        // Three 100-pixel steps; with no limit they turn about 69 degrees, above the 60 checked
        // below.
        scroll(model, box, {{600, 500}, {700, 500}, {800, 500}});
        const float angle = degrees_about(box->get_world_rotation(), {0, 1, 0});
        // A limited turn keeps the first step of about 23 degrees but ends at or below 45.
        if (c.limited) {
            EXPECT_GT(angle, 20);
            EXPECT_LE(angle, 45);
        } else {
            EXPECT_GT(angle, 60);
        }
    }
}

}  // namespace
}  // namespace ae::test
