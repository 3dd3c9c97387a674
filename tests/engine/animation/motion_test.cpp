/*
 * Checks the timing core of animation motions and the pieces it builds on. A probe motion records
 * each progress passed to apply. Table cases use it to show how frame lengths, a start offset,
 * repeat counts and repeat modes turn into progress values and an end. Further tests attach
 * translate, rotate and scale motions to fixture entities and read the transform back, then check
 * the curve, interpolater and easing functions on fixed inputs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "action_fixture.h"
#include "engine/animation/curve.h"
#include "engine/animation/easing.h"
#include "engine/animation/interpolater.h"
#include "engine/animation/rotate_motion.h"
#include "engine/animation/scale_motion.h"
#include "engine/animation/translate_motion.h"

namespace {

using ae::AnimationMotion;
using ae::MotionParam;

// Records every progress handed to apply.
class ProbeMotion : public AnimationMotion {
public:
    void apply(float progress) override { applied.push_back(progress); }
    std::vector<float> applied;
};

// One timing case: the motion param settings, the frame lengths in ms passed to update in turn,
// the progresses expected at apply, and whether the motion is done afterwards.
struct MotionCase {
    const char* name;
    int64_t duration;
    int64_t start_offset;
    int32_t repeat_count;
    int32_t repeat_mode;
    std::vector<int32_t> frames;
    std::vector<float> applied;
    bool done;
};

TEST(MotionTest, TimingOverFramesOffsetsAndRepeats) {
    // A frame that crosses a cycle's end applies that cycle's end, and the next cycle starts from
    // zero: with restart, 1500 ms applies 1.0 and then 250 ms applies 0.25, not 0.75. In ping-pong
    // the second cycle runs back, so 500 ms into it gives 0.5 and its end gives 0.0. With a 300 ms
    // offset, the 200 ms frame applies nothing, and at 300 ms the progress is already 0.3.
    const std::vector<MotionCase> cases = {
        {"reaching the duration still plays", 1000, 0, 0, 0, {1000}, {1.0f}, false},
        {"passing it ends", 1000, 0, 0, 0, {1000, 1}, {1.0f, 1.0f}, true},
        {"ping-pong of three cycles", 1000, 0, 3, 1, {500, 501, 500, 501, 1001}, {0.5f, 1.0f, 0.5f, 0.0f, 1.0f}, true},
        {"restart drops the overshoot", 1000, 0, 2, 0, {1500, 250, 751}, {1.0f, 0.25f, 1.0f}, true},
        {"without end", 1000, 0, -1, 0, {1001, 1001, 1001, 1001}, {1.0f, 1.0f, 1.0f, 1.0f}, false},
        {"offset shows nothing first", 1000, 300, 0, 0, {200, 100, 700}, {0.3f, 1.0f}, false},
        {"no duration shows the end", 0, 0, 0, 0, {0, 16}, {1.0f, 1.0f}, true},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeMotion motion;
        MotionParam& param = motion.get_motion_param();
        param.duration = c.duration;
        param.start_offset = c.start_offset;
        param.repeat_count = c.repeat_count;
        param.repeat_mode = c.repeat_mode;
        for (int32_t frame : c.frames) motion.update(frame);
        ASSERT_EQ(motion.applied.size(), c.applied.size());
        for (size_t i = 0; i < c.applied.size(); ++i) EXPECT_FLOAT_EQ(motion.applied[i], c.applied[i]) << i;
        EXPECT_EQ(motion.is_done(), c.done);
    }
}

// Time spent paused is not counted, so the 500 ms update after resume applies 0.5. The second
// resume returns false because nothing was paused any more. After halt nothing applies until
// reset, which restarts the clock, so 100 ms then gives 0.1.
TEST(MotionTest, PausedAndHaltedMotionsApplyNothing) {
    ProbeMotion motion;
    motion.pause();
    motion.update(500);
    EXPECT_TRUE(motion.applied.empty());
    EXPECT_TRUE(motion.resume());
    EXPECT_FALSE(motion.resume());
    motion.update(500);
    EXPECT_EQ(motion.applied, std::vector<float>{0.5f});
    motion.halt();
    motion.update(100);
    EXPECT_EQ(motion.applied.size(), 1u);
    motion.reset();
    motion.update(100);
    EXPECT_FLOAT_EQ(motion.applied.back(), 0.1f);
}

class MotionOnEntityTest : public ae::test::ActionTest {};

TEST_F(MotionOnEntityTest, RelativeTranslateEndsOnItsOffsetTarget) {
    // With no start given, the motion is relative to the captured position: from z = 3 with an
    // offset of 5, halfway gives 5.5 and the end gives 8.
    ae::Entity* entity = add_entity("mover", {1, 2, 3});
    ae::TranslateMotion motion(glm::vec3(0, 0, 5), nullptr);
    motion.attach(entity);
    motion.update(500);
    EXPECT_EQ(entity->get_transform()->position, glm::vec3(1, 2, 5.5f));
    motion.update(500);
    EXPECT_EQ(entity->get_transform()->position, glm::vec3(1, 2, 8));
}

// The bounce curve ends at 1.00005; the motion still lands exactly on its target.
TEST_F(MotionOnEntityTest, BouncingTranslateLandsOnItsTarget) {
    ae::Entity* entity = add_entity("ball", {0, 0, 0});
    ae::TranslateMotion motion(glm::vec3(0, 0, 0), glm::vec3(0, 10, 0), nullptr);
    motion.get_motion_param().interpolation_type = ae::Interpolater::k_bounce;
    motion.attach(entity);
    // 900 ms plus 100 ms reaches the duration without passing it, so the motion only reports done
    // after the extra 1 ms.
    motion.update(900);
    motion.update(100);
    EXPECT_EQ(entity->get_transform()->position, glm::vec3(0, 10, 0));
    motion.update(1);
    EXPECT_TRUE(motion.is_done());
    EXPECT_EQ(entity->get_transform()->position, glm::vec3(0, 10, 0));
}

TEST_F(MotionOnEntityTest, RotateWritesTheUnnormalisedProductWithTheCapturedRotation) {
    ae::Entity* entity = add_entity("spinner");
    const glm::quat captured(0.0f, 1.0f, 0.0f, 0.0f);  // half a turn about x
    entity->get_transform()->rotation = captured;
    ae::RotateMotion motion(glm::vec3(0, 2, 0), 0.0f, 3.14159265f);
    motion.attach(entity);
    motion.update(1000);
    // h is half the swept angle of pi. The axis (0, 2, 0) is used without normalising, so in
    // captured times delta the factor 2 stays in z and w comes out 0.
    const double half = 3.14159265 * 0.5;
    // (w1, x1) = (0, 1); delta = (0, 2 sin h, 0, cos h).
    const glm::quat& r = entity->get_transform()->rotation;
    EXPECT_NEAR(r.w, 0.0f, 1e-6f);
    EXPECT_NEAR(r.x, float(std::cos(half)), 1e-6f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, float(2.0 * std::sin(half)), 1e-6f);
    EXPECT_FLOAT_EQ(motion.get_last_progress(), 1.0f);
}

TEST_F(MotionOnEntityTest, RelativeScaleMultipliesTheCurrentScale) {
    ae::Entity* entity = add_entity("grower");
    // The factor runs from 1 to 3 and multiplies the scale captured at attach: 2 × 2 = 4 halfway
    // and 2 × 3 = 6 at the end.
    entity->get_transform()->scale = glm::vec3(2.0f);
    ae::ScaleMotion motion(3.0f);
    motion.attach(entity);
    motion.update(500);
    EXPECT_EQ(entity->get_transform()->scale, glm::vec3(4.0f));
    motion.update(500);
    EXPECT_EQ(entity->get_transform()->scale, glm::vec3(6.0f));
}

TEST(CurveTest, LinearScalesAndBezierReplaces) {
    glm::vec3 v(2, 4, 6);
    EXPECT_EQ(ae::LinearCurve().point_at(v, 0.5f), glm::vec3(1, 2, 3));
    ae::BezierCurve bezier({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0});
    glm::vec3 w(9, 9, 9);
    // The Bezier point ignores the vector passed in. At t = 0.5 the weights 1/8, 3/8, 3/8, 1/8
    // give x = 3/8 + 1/8 = 0.5 and y = 3/8 + 3/8 = 0.75.
    EXPECT_EQ(bezier.point_at(w, 0.5f), glm::vec3(0.5f, 0.75f, 0.0f));
}

TEST(InterpolaterTest, BounceAndUnknownTypes) {
    EXPECT_NEAR(ae::Interpolater(1).interpolate(0.5f), 0.70159f, 1e-5f);
    EXPECT_NEAR(ae::Interpolater(1).interpolate(1.0f), 1.00005f, 1e-5f);
    // Type 0 and the unknown type 7 both return the input unchanged.
    EXPECT_FLOAT_EQ(ae::Interpolater(0).interpolate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ae::Interpolater(7).interpolate(0.25f), 0.25f);
}

TEST(EasingTest, KindsAndClamps) {
    struct Case {
        int32_t kind;
        float x;
        float expected;
    };
    // Inputs outside 0 to 1 are clamped before the curve is applied, so kind 0 maps 1.7 to 1 and
    // -0.5 to 0. Kinds 14 and -1 return their input as is.
    const Case cases[] = {
        {0, 0.3f, 0.3f},     {2, 1.2f, 1.0f},      {1, 1.6f, 0.0f},   {3, 0.0f, 0.42178f}, {3, 1.0f, 0.57822f},
        {10, 0.0f, 1.0f},    {10, 0.5f, 0.5f},     {10, 1.0f, 0.0f},  {11, 0.0f, 0.0f},    {12, 1.0f, 1.0f},
        {14, 0.3f, 0.3f},    {-1, 0.7f, 0.7f},     {4, 0.25f, 0.125f}, {5, 0.25f, 0.0625f}, {13, 0.5f, 0.5f},
        {0, 1.7f, 1.0f},     {0, -0.5f, 0.0f},     {8, 1.0f, 1.0f},   {9, 0.0f, 0.0f},     {6, 0.75f, 0.96875f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ae::ease(c.kind, c.x), c.expected, 1e-4f) << "kind " << c.kind << " at " << c.x;
    }
}

}  // namespace
