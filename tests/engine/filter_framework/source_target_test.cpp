/*
 * Tests how Source and Target hand textures along each frame without a GL context: wiring with
 * reference counts and input indices, the order in which a source updates its targets, multi-input
 * targets that wait for every input, sticky inputs, rotated sizes and the texture reference counts
 * held by sources and targets. Each test builds its textures with bare_texture and checks
 * reference counts after every step, so a change in who holds or drops a reference shows up
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/filter_framework/source.h"
#include "engine/filter_framework/target.h"
#include "engine/gl_objects/texture_object.h"

namespace {

using ae::RotationMode;
using ae::Source;
using ae::Target;
using ae::TextureObject;

// Textures without a GL name: no GL context is needed, and their last release deletes them.
TextureObject* bare_texture(int width, int height) {
    // A local copy of the default attributes is passed by pointer to the constructor.
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    return new TextureObject(width, height, false, &attributes);
}

// Counts its updates and, when given a log, appends itself to it, then runs Target::update so the
// base work still happens; the tests below show that work drops the input textures and lowers each
// source's pending count.
class RecordingTarget : public Target {
public:
    // `inputs` is the number of input slots the target waits for; `log` may be null, in which case
    // only the counter moves.
    RecordingTarget(int inputs, std::vector<const Target*>* log) : Target(inputs), _log(log) {}
    void update(long long pts) override {
        if (_log) _log->push_back(this);
        ++updates;
        Target::update(pts);
    }
    int updates = 0;

private:
    std::vector<const Target*>* _log;
};

// Six targets are allocated in whatever order the heap gives; the source must visit them sorted by
// pointer value, which is what a targets map ordered by address yields.
TEST(SourceTarget, TargetsUpdateInAscendingAddressOrder) {
    std::vector<const Target*> log;
    Source source;
    std::vector<RecordingTarget*> targets;
    for (int i = 0; i < 6; ++i) {
        targets.push_back(new RecordingTarget(1, &log));
        source.add_target(targets.back());
        targets.back()->release();  // the source holds the only reference now
    }
    TextureObject* texture = bare_texture(4, 4);
    source.set_texture_object(texture, ae::ROTATION_NONE);
    // From here the source holds the texture's only reference besides the ones it hands to its
    // targets.
    texture->release(true);

    // proceed with pts 7 pushes the texture to all six one-input targets, so each one is prepared
    // and updates at once.
    EXPECT_TRUE(source.proceed(true, 7));

    std::vector<const Target*> expected(targets.begin(), targets.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(log, expected);
    EXPECT_EQ(source.get_pending_target_updates(), 0);
    // Every target consumed and dropped its reference; only the source's own remains.
    EXPECT_EQ(texture->get_reference_count(), 1);
}

// One target fed by two sources: each source wires it at the target's next free input index, 0 for
// the first and 1 for the second.
TEST(SourceTarget, TwoInputTargetUpdatesOnceWhenBothInputsArrived) {
    Source first;
    Source second;
    RecordingTarget target(2, nullptr);
    first.add_target(&target);
    second.add_target(&target);
    EXPECT_EQ(first.get_targets().at(&target), 0);
    EXPECT_EQ(second.get_targets().at(&target), 1);

    TextureObject* a = bare_texture(4, 4);
    TextureObject* b = bare_texture(4, 4);
    first.set_texture_object(a, ae::ROTATION_NONE);
    second.set_texture_object(b, ae::ROTATION_QUARTER);
    a->release(true);  // the sources hold the only references now
    b->release(true);

    // Only input 0 has arrived, so the target must not update and keeps its reference to `a`,
    // leaving one pending update on `first`.
    first.proceed(true, 1);
    EXPECT_EQ(target.updates, 0);
    EXPECT_FALSE(target.is_prepared());
    EXPECT_EQ(a->get_reference_count(), 2);  // the target keeps it while it waits
    EXPECT_EQ(first.get_pending_target_updates(), 1);

    // Input 1 arrives, both slots are filled, and the target updates exactly once.
    second.proceed(true, 1);
    EXPECT_EQ(target.updates, 1);
    // The target's update told both sources it consumed their textures.
    EXPECT_EQ(first.get_pending_target_updates(), 0);
    EXPECT_EQ(second.get_pending_target_updates(), 0);
    EXPECT_EQ(a->get_reference_count(), 1);
    EXPECT_EQ(b->get_reference_count(), 1);

    // `target` is a local declared after the sources, so it is destroyed first; the sources must
    // drop their references to it before then.
    first.remove_all_targets();
    second.remove_all_targets();
}

// Adding a target that is already wired keeps its first index (3, not 5) and takes no second
// reference, so the count stays at 2: the creator's and the source's.
TEST(SourceTarget, WiringKeepsOneReferenceAndFirstIndex) {
    Source source;
    auto* target = new RecordingTarget(1, nullptr);
    EXPECT_EQ(source.add_target(target, 3), nullptr);  // a plain target is not a source
    source.add_target(target, 5);
    EXPECT_EQ(source.get_targets().at(target), 3);
    EXPECT_EQ(target->get_reference_count(), 2);
    EXPECT_EQ(target->get_next_available_texture_index(), 1);
    // A null target is ignored and also yields nullptr.
    EXPECT_EQ(source.add_target(nullptr), nullptr);

    source.remove_target(target);
    EXPECT_FALSE(source.has_target(target));
    EXPECT_EQ(target->get_reference_count(), 1);
    EXPECT_EQ(target->get_next_available_texture_index(), 0);
    source.remove_target(target);  // absent: nothing
    // Drops the creator's last reference, which deletes the target.
    target->release();
}

// Input 1 is marked sticky with no texture; it counts as present, so the target becomes prepared
// once input 0 arrives, and un_prepare clears only the non-sticky slot 0 and gives its texture
// reference back.
TEST(SourceTarget, StickyInputCountsWithoutTextureAndSurvivesUnprepare) {
    RecordingTarget target(2, nullptr);
    target.set_input_texture_object(nullptr, true, ae::ROTATION_NONE, 1);
    EXPECT_FALSE(target.is_prepared());
    TextureObject* texture = bare_texture(2, 2);
    target.set_input_texture_object(texture, ae::ROTATION_NONE, 0);
    EXPECT_TRUE(target.is_prepared());
    target.un_prepare();
    EXPECT_EQ(target.get_input_textures().at(0).texture, nullptr);
    EXPECT_TRUE(target.get_input_textures().at(1).sticky);
    EXPECT_EQ(texture->get_reference_count(), 1);
    texture->release(true);
}

// Count 3 is the creator, the target and the source; setting the same texture again only updates
// the stored rotation and takes no extra reference.
TEST(SourceTarget, SettingTheHeldTextureAgainKeepsItsCount) {
    RecordingTarget target(1, nullptr);
    Source source;
    TextureObject* texture = bare_texture(2, 2);
    target.set_input_texture_object(texture, ae::ROTATION_NONE, 0);
    source.set_texture_object(texture, ae::ROTATION_NONE);
    EXPECT_EQ(texture->get_reference_count(), 3);
    texture->release(true);  // now held only by the target and the source

    target.set_input_texture_object(texture, ae::ROTATION_HALF_TURN, 0);
    source.set_texture_object(texture, ae::ROTATION_QUARTER);
    EXPECT_EQ(texture->get_reference_count(), 2);
    EXPECT_EQ(target.get_input_textures().at(0).rotation, ae::ROTATION_HALF_TURN);
    EXPECT_EQ(source.get_texture_rotation(), ae::ROTATION_QUARTER);
}

// The four quarter-type rotations swap width and height (1280x720 reads as 720x1280); flips and
// the half turn keep them.
TEST(SourceTarget, RotatedSizeFollowsTheRotation) {
    struct Case {
        RotationMode rotation;
        int width;
        int height;
    };
    const Case cases[] = {{ae::ROTATION_NONE, 1280, 720},      {ae::ROTATION_QUARTER, 720, 1280},
                          {ae::ROTATION_QUARTER_BACK, 720, 1280}, {ae::ROTATION_FLIP_VERTICAL, 1280, 720},
                          {ae::ROTATION_FLIP_HORIZONTAL, 1280, 720}, {ae::ROTATION_TRANSPOSE, 720, 1280},
                          {ae::ROTATION_TRANSVERSE, 720, 1280},    {ae::ROTATION_HALF_TURN, 1280, 720}};
    Source source;
    // With no texture set, both rotated sizes are 0.
    EXPECT_EQ(source.get_rotated_texture_width(), 0);
    EXPECT_EQ(source.get_rotated_texture_height(), 0);
    TextureObject* texture = bare_texture(1280, 720);
    for (const Case& c : cases) {
        source.set_texture_object(texture, c.rotation);
        EXPECT_EQ(source.get_rotated_texture_width(), c.width) << c.rotation;
        EXPECT_EQ(source.get_rotated_texture_height(), c.height) << c.rotation;
    }
    texture->release(true);
}

// With no targets, proceed still succeeds and update_targets leaves the pending count at zero.
TEST(SourceTarget, FrameStepWithoutTargetsOnlyResetsThePendingCount) {
    Source source;
    EXPECT_TRUE(source.proceed(false, 0));
    source.update_targets(0);
    EXPECT_EQ(source.get_pending_target_updates(), 0);
}

}  // namespace
