/*
 * Checks Entity behaviour against the WorldTest host, whose engine flag, script call log,
 * component traits table and scene the tests set and read. The tests cover the component list and
 * its cached typed pointers, deletion order, removal marking, stepping executors and script
 * handlers by whole milliseconds, and the world scene passes that skip entities with no work. They
 * also cover walks that change the child list as they run, pause, resume and reset, world
 * transforms built from the parent, bindings, saving and loading, billboards and screen anchors.
 * Children are made with new and handed to the parent's binding, which deletes them when the
 * parent goes unless they were detached first. Frame rates are passed as 1/milliseconds, so 1.0f /
 * 33 is a 33 ms frame.
 */
#include <capnp/message.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/base_executor.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_traits.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_scene.h"
#include "support/test_support.h"
#include "world_test_host.h"

namespace {

using ae::Entity;
using ae::TransformComponent;

// glm matrices are column-major; column 3 holds the translation in x, y and z.
glm::vec3 translation(const glm::mat4& m) { return glm::vec3(m[3]); }

void expect_near(const glm::vec3& actual, const glm::vec3& expected) {
    // Each axis is compared on its own with a 1e-4 tolerance so that a failure names the axis.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

class EntityTest : public ae::test::WorldTest {
protected:
    // The transform id gives a BaseComponent that is a TransformComponent; the position is set on
    // the field directly.
    TransformComponent* add_transform(Entity& entity, const glm::vec3& position) {
        auto* transform = static_cast<TransformComponent*>(entity.add_component(ae::COMPONENT_TRANSFORM));
        transform->position = position;
        return transform;
    }
    // A child of `parent` with a transform at `position`.
    Entity* add_child(Entity& parent, const std::string& name, const glm::vec3& position) {
        // Ownership passes to the parent's binding once the child is added.
        auto* child = new Entity(name);
        add_transform(*child, position);
        parent.ensure_binding()->add_child(child);
        return child;
    }
};

// Two transforms on one entity: the typed cache points at the one added last.
TEST_F(EntityTest, CachesFollowTheLatestComponentAndForgetDeletedOnes) {
    Entity entity("e");
    auto* first = entity.add_component(ae::COMPONENT_TRANSFORM);
    auto* second = entity.add_component(ae::COMPONENT_TRANSFORM);
    EXPECT_EQ(entity.get_components().size(), 2u);
    EXPECT_EQ(entity.get_transform(), second);

    // A component of another entity: this list stays, but a slot holding the pointer is cleared.
    Entity other("other");
    auto* foreign = other.add_component(ae::COMPONENT_CAMERA);
    // Removing a component that belongs to another entity leaves both lists and the other entity's
    // cache as they were.
    entity.remove_component(foreign);
    EXPECT_EQ(entity.get_components().size(), 2u);
    EXPECT_EQ(other.get_camera(), foreign);

    // Removing the cached transform clears the cache instead of falling back to the remaining
    // first transform.
    entity.remove_component(second);
    EXPECT_EQ(entity.get_components(), std::vector<ae::BaseComponent*>{first});
    EXPECT_EQ(entity.get_transform(), nullptr) << "the cache must not keep a deleted component";
}

TEST_F(EntityTest, AddComponentWithoutARunningEngineLogsAndGivesNull) {
    // Without a running engine, adding a component fails, logs, and leaves the list empty.
    host.engine_running = false;
    Entity entity("early");
    ae::test::LogCapture log;
    EXPECT_EQ(entity.add_component(ae::COMPONENT_TRANSFORM), nullptr);
    EXPECT_TRUE(entity.get_components().empty());
    EXPECT_TRUE(log.contains("no running engine"));
}

// A component that looks at its entity's parent while it is deleted, as render components do
// when they let go of what they share with their parent.
class ParentProbe : public ae::Component<ae::cproto::FramePictureComponentData> {
public:
    ParentProbe(Entity* entity, ae::ComponentTraitsBase* traits, std::vector<bool>* seen)
        : Component(entity, traits), _seen(seen) {}
    // Reads the parent's transform from the destructor, so the test can tell whether the parent
    // still holds it when the child is deleted.
    ~ParentProbe() override {
        TransformComponent* transform = get_entity()->get_parent()->get_transform();
        _seen->push_back(transform != nullptr);
        if (transform) _seen->push_back(transform->position.x == 1.0f);  // read: ASan reports a freed one
    }

private:
    std::vector<bool>* _seen;
};

class ProbeTraits final : public ae::ComponentTraitsBase {
public:
    explicit ProbeTraits(std::vector<bool>* seen) : _seen(seen) {}
    ae::BaseComponent* create_component(Entity* owner) override { return new ParentProbe(owner, this, _seen); }
    void copy_data_in(capnp::MallocMessageBuilder*, ae::cproto::ComponentDataUnion::Reader) override {}
    void copy_data_out(ae::cproto::ComponentDataUnion::Builder, capnp::MallocMessageBuilder*) override {}
    bool has_data() const override { return false; }
    int get_type_id() const override { return ae::COMPONENT_FRAME_PICTURE; }
    const char* get_component_name() const override { return "ParentProbe"; }
    const char* get_data_name() const override { return "FramePictureComponentData"; }

private:
    std::vector<bool>* _seen;
};

TEST_F(EntityTest, DeletingAnEntityLeavesNoCacheOnAFreedComponent) {
    std::vector<bool> seen;
    ProbeTraits probe(&seen);
    // The table points into the host's shared traits, so the slot changed here is seen by every
    // entity until it is restored below.
    ae::ComponentTraitsTable table = host.get_component_traits();
    ae::ComponentTraitsBase* kept = table[ae::COMPONENT_FRAME_PICTURE];
    table[ae::COMPONENT_FRAME_PICTURE] = &probe;
    {
        // Leaving this block deletes the parent, its transform and, through the binding, the child
        // whose probe records what it finds.
        auto parent = std::make_unique<Entity>("parent");
        add_transform(*parent, {1, 0, 0});
        Entity* child = add_child(*parent, "child", {0, 0, 0});
        child->add_component(ae::COMPONENT_FRAME_PICTURE);
    }
    // Restored after the block so that later tests create real frame picture components.
    table[ae::COMPONENT_FRAME_PICTURE] = kept;
    // The transform was deleted before the binding deleted the child.
    EXPECT_EQ(seen, std::vector<bool>{false});
}

TEST_F(EntityTest, MarkRemovedExpiresWeakPointersAndStopsUpdateHooks) {
    Entity root("root");
    Entity* child = add_child(root, "child", {});
    // The weak pointer is live while the child is in the tree, and mark_removed must expire it.
    std::weak_ptr<Entity> weak = child->get_weak_ptr();
    ASSERT_FALSE(weak.expired());
    std::vector<std::string> updated;
    auto record = [&updated](Entity* e, float) { updated.push_back(e->get_name()); };
    root.set_update_callback(record);
    child->set_update_callback(record);

    // A walk calls the root's callback before its child's.
    root.update_components(1.0f / 33);
    EXPECT_EQ(updated, (std::vector<std::string>{"root", "child"}));
    // Once marked removed, the child is left out of later walks while the root still runs.
    child->mark_removed();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(child->get_weak_ptr().expired());
    updated.clear();
    root.update_components(1.0f / 33);
    EXPECT_EQ(updated, std::vector<std::string>{"root"});
}

class CountingExecutor : public ae::BaseExecutor {
public:
    explicit CountingExecutor(std::vector<int>* steps) : _steps(steps) {}
    // Records the milliseconds each update step receives.
    void update(uint32_t, uint32_t milliseconds) override { _steps->push_back(int(milliseconds)); }

private:
    std::vector<int>* _steps;
};

TEST_F(EntityTest, ExecutorsAndTheScriptHandlerStepByTheFramesWholeMilliseconds) {
    struct Case {
        float delta_ms;
        int expected;
    };
    // 1/(1/33) gives 33 and 16 gives 16, but 1.0f / 7 inverted gives a value just below 7 in
    // float, and the expected 6 shows the step is truncated, not rounded.
    for (const Case& c : {Case{33, 33}, Case{7, 6}, Case{16, 16}}) {
        SCOPED_TRACE(c.delta_ms);
        host.calls.clear();
        Entity entity("e");
        std::vector<int> steps;
        ASSERT_TRUE(entity.get_executors().insert(1, new CountingExecutor(&steps)));
        // Handler 42 on the update event; the host logs each call as a pair of handler and
        // milliseconds.
        entity.set_event_handler(ae::k_entity_event_update, 42);
        const float rate = 1.0f / c.delta_ms;
        entity.update_executors(rate);
        entity.update_script(rate);
        EXPECT_EQ(steps, std::vector<int>{c.expected});
        EXPECT_EQ(host.calls, (std::vector<std::pair<int, int>>{{42, c.expected}}));
    }
    Entity unset("unset");
    // A handler of -1 means none, so update_script makes no call.
    unset.set_event_handler(ae::k_entity_event_update, -1);
    host.calls.clear();
    unset.update_script(1.0f / 33);
    EXPECT_TRUE(host.calls.empty());
}

// The passes leave out a walk while no entity has work in it: work an entity takes on after it
// joined the tree is done from the next frame on, and work it drops is done no more.
TEST_F(EntityTest, PassesReachWorkTakenOnAfterJoiningAndStopWhenItIsDropped) {
    ae::Scene scene;
    ae::WorldScene& world = *scene.get_world_scene();
    // Handed to the scene with no work yet, so the first frame below has nothing of it to walk.
    auto* entity = new Entity("worker");
    scene.add_entity(entity);
    const float rate = 1.0f / 33;
    auto frame = [&] {
        world.pass_update(rate);
        world.pass_render(rate);
        world.pass_late(rate);
    };
    // Runs once before any work is added, so the check below covers work taken on after the entity
    // joined.
    frame();
    std::vector<int> steps;
    int updates = 0;
    int late_updates = 0;
    ASSERT_TRUE(entity->get_executors().insert(1, new CountingExecutor(&steps)));
    entity->set_event_handler(ae::k_entity_event_update, 42);
    entity->set_update_callback([&updates](Entity*, float) { ++updates; });
    entity->set_late_update_callback([&late_updates](Entity*, float) { ++late_updates; });
    host.calls.clear();
    // One frame calls the executor, the script handler and both callbacks once each, with the 33
    // ms step.
    frame();
    EXPECT_EQ(steps, std::vector<int>{33});
    EXPECT_EQ(host.calls, (std::vector<std::pair<int, int>>{{42, 33}}));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(late_updates, 1);

    // Drops every kind of work: the finished executor, the handler (-1) and both callbacks (null).
    entity->finish_executor(1);
    entity->set_event_handler(ae::k_entity_event_update, -1);
    entity->set_update_callback(nullptr);
    entity->set_late_update_callback(nullptr);
    host.calls.clear();
    frame();
    // Two frames: the first drops the finished executor, the second shows the passes run nothing
    // more for this entity.
    frame();
    EXPECT_EQ(steps, std::vector<int>{33});
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(entity->get_executors().size(), 0u);
}

// A step that adds or detaches children while a walk runs: the walk goes on over the children it
// began with, and the next walk over the children there are then.
TEST_F(EntityTest, AWalkGoesOverTheChildrenItBeganWith) {
    Entity root("root");
    Entity* first = add_child(root, "first", {});
    Entity* second = add_child(root, "second", {});
    std::unique_ptr<Entity> detached;
    std::vector<std::string> visited;
    auto record = [&visited](Entity* entity, float) { visited.push_back(entity->get_name()); };
    // On its first call this callback adds a child and detaches second while root's walk is still
    // running; detached then owns second, and its being set keeps the change to one walk.
    first->set_update_callback([&](Entity* entity, float rate) {
        record(entity, rate);
        if (detached) return;
        add_child(root, "added", {})->set_update_callback(record);
        root.get_binding()->remove_child(second);
        detached.reset(second);
    });
    second->set_update_callback(record);
    root.update_components(1.0f / 33);
    // The first walk still reaches the detached second and not the new child, so it runs over the
    // child list as it was when the walk began.
    EXPECT_EQ(visited, (std::vector<std::string>{"first", "second"}));
    visited.clear();
    root.update_components(1.0f / 33);
    EXPECT_EQ(visited, (std::vector<std::string>{"first", "added"}));
}

TEST_F(EntityTest, PauseResumeAndResetReachExecutorsAndTransforms) {
    Entity root("root");
    Entity* child = add_child(root, "child", {3, 0, 0});
    std::vector<int> steps;
    ASSERT_TRUE(child->get_executors().insert(7, new CountingExecutor(&steps)));
    // Pause reaches the child's executors through the tree, and a paused executor is not stepped.
    root.pause();
    EXPECT_EQ(child->get_executor(7)->get_state(), ae::BaseExecutor::k_paused);
    child->update_executors(1.0f / 33);
    EXPECT_TRUE(steps.empty());
    root.resume();
    EXPECT_EQ(child->get_executor(7)->get_state(), ae::BaseExecutor::k_running);
    // Reset finishes the child's executors and moves its transform from (3, 0, 0) back to the
    // origin.
    root.reset();
    EXPECT_EQ(child->get_executor(7)->get_state(), ae::BaseExecutor::k_finished);
    EXPECT_EQ(child->get_local_position(), glm::vec3(0.0f));
    child->update_executors(1.0f / 33);
    EXPECT_EQ(child->get_executor(7), nullptr) << "finished executors are dropped on the next tick";
}

TEST_F(EntityTest, WorldMatricesFollowTheParentUnlessDetachedOrIgnored) {
    struct Case {
        const char* name;
        bool detach_translate;
        bool ignore_parent;
        glm::vec3 world;
        glm::vec3 stored_for_world_5;
    };
    // Parent at (1, 0, 0) and child at (0, 2, 0): attached, the world position is (1, 2, 0) and a
    // world (5, 0, 0) is stored as local (4, 0, 0); with the parent's translation left out, the
    // world position is (0, 2, 0) and 5 is stored as 5.
    const Case cases[] = {
        {"attached", false, false, {1, 2, 0}, {4, 0, 0}},
        {"detached translation", true, false, {0, 2, 0}, {5, 0, 0}},
        {"camera or light", false, true, {0, 2, 0}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity parent("parent");
        add_transform(parent, {1, 0, 0});
        Entity* child = add_child(parent, "child", {0, 2, 0});
        child->detach_parent_translate = c.detach_translate;
        child->ignore_parent = c.ignore_parent;
        // Updating the parent also updates the child's world matrix.
        parent.update_transform(1.0f / 33);
        expect_near(translation(child->get_world_matrix()), c.world);

        // The world matrix is turned into local values at once, before any update, which the next
        // check shows.
        child->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)));
        expect_near(child->get_local_position(), c.stored_for_world_5);
        parent.update_transform(1.0f / 33);
        // After the next update the child ends at world (5, 0, 0) in every case.
        expect_near(translation(child->get_world_matrix()), {5, 0, 0});
    }
}

TEST_F(EntityTest, WorldRotationAndScaleRoundTrip) {
    Entity parent("parent");
    add_transform(parent, {1, 0, 0});
    Entity* child = add_child(parent, "child", {});
    parent.update_transform(1.0f / 33);
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    child->set_world_rotation(quarter);
    child->set_world_scale({2, 2, 2});
    parent.update_transform(1.0f / 33);
    const glm::quat rotation = child->get_world_rotation();
    // q and -q are the same rotation, so the absolute dot product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(rotation, quarter)), 1.0f, 1e-5f);
    expect_near(child->get_world_scale(), {2, 2, 2});
    expect_near(translation(child->get_world_matrix()), {1, 0, 0});
    child->set_world_position({3, 4, 5});
    // The parent adds only (1, 0, 0), so a world position of (3, 4, 5) is stored as local (2, 4,
    // 5).
    expect_near(child->get_local_position(), {2, 4, 5});
}

TEST_F(EntityTest, ResetTransformSkipsLightsButResetsTheirChildren) {
    Entity root("root");
    Entity* light = add_child(root, "light", {});
    light->ignore_parent = true;
    Entity* below = add_child(*light, "below", {});
    light->get_transform()->position = {9, 9, 9};
    below->get_transform()->position = {8, 8, 8};
    // The reset skips the light, which ignores its parent, but still moves its child back to the
    // origin.
    root.reset_transform();
    EXPECT_EQ(light->get_local_position(), glm::vec3(9, 9, 9));
    EXPECT_EQ(below->get_local_position(), glm::vec3(0, 0, 0));
}

TEST_F(EntityTest, TransformRecordCarriesPositionAndScaleOnly) {
    Entity entity("e");
    auto* transform = add_transform(entity, {0, 0, 0});
    auto data = transform->get_data();
    // The rotation set in the record is ignored by apply_data; only position and scale reach the
    // fields.
    data.initRotation().setX(90);
    data.initPosition().setY(2);
    transform->apply_data();
    EXPECT_EQ(transform->position, glm::vec3(0, 2, 0));
    // The scale stays (1, 1, 1) because the record's default scale is used.
    EXPECT_EQ(transform->scale, glm::vec3(1, 1, 1));
    EXPECT_EQ(transform->rotation, glm::quat(1, 0, 0, 0));
}

TEST_F(EntityTest, BindingKeepsOneEntryAndFindsDescendants) {
    Entity root("root");
    Entity* a = add_child(root, "a", {});
    // Adding the same child again keeps a single entry.
    root.get_binding()->add_child(a);
    EXPECT_EQ(root.get_children().size(), 1u);
    EXPECT_EQ(a->get_parent(), &root);

    Entity* grandchild = add_child(*a, "g", {});
    // remove_child searches below direct children too and detaches the grandchild without deleting
    // it, so the unique_ptr below takes ownership.
    EXPECT_TRUE(root.get_binding()->remove_child(grandchild));
    EXPECT_TRUE(a->get_children().empty());
    std::unique_ptr<Entity> detached(grandchild);  // detached, not deleted
    // A second removal of the same entity finds nothing and returns false.
    EXPECT_FALSE(root.get_binding()->remove_child(grandchild));

    Entity* twin = add_child(root, "twin", {});
    add_child(*a, "twin", {});
    add_child(root, "twin", {});
    // Root's children are a, twin, twin, and a holds one twin. The search goes into a before
    // root's next child, so it destroys a's twin and root keeps three children.
    EXPECT_TRUE(root.get_binding()->destroy_child_by_name("twin"));
    EXPECT_EQ(a->find_entity_by_name("twin"), nullptr) << "the walk met a's child first";
    EXPECT_EQ(root.get_children().size(), 3u);
    EXPECT_TRUE(root.get_binding()->destroy_child(twin));
    EXPECT_EQ(root.get_children().size(), 2u);
}

TEST_F(EntityTest, SavingAfterAllChildrenWentWritesAnEmptyChildrenList) {
    capnp::MallocMessageBuilder message;
    auto record = message.initRoot<ae::cproto::EntityData>();
    record.setName("parent");
    auto components = record.initComponents(2);
    components[0].initTransformComponent().initPosition().setX(3);
    auto children = components[1].initBindingComponent().initChildren(2);
    children[0].setName("a");
    children[1].setName("b");
    children[1].initComponents(1)[0].initTransformComponent();

    // Builds the binding, both children and their transforms from the record, and points each
    // child's parent at this entity.
    Entity parent(record.asReader());
    ASSERT_NE(parent.get_binding(), nullptr);
    EXPECT_EQ(parent.get_local_position(), glm::vec3(3, 0, 0));
    ASSERT_EQ(parent.get_children().size(), 2u);
    EXPECT_EQ(parent.get_children()[1]->get_parent(), &parent);
    EXPECT_NE(parent.get_children()[1]->get_transform(), nullptr);

    for (Entity* child : parent.get_children()) parent.get_binding()->destroy_child(child);
    capnp::MallocMessageBuilder saved;
    parent.save(saved.initRoot<ae::cproto::EntityData>());
    auto saved_record = saved.getRoot<ae::cproto::EntityData>().asReader();
    ASSERT_EQ(saved_record.getComponents().size(), 2u);
    // The binding is still saved after its children are gone, with an empty child list.
    EXPECT_EQ(saved_record.getComponents()[1].getBindingComponent().getChildren().size(), 0u);

    // Loading that saved record gives no children and keeps the parent's position.
    Entity reloaded(saved_record);
    EXPECT_TRUE(reloaded.get_children().empty());
    EXPECT_EQ(reloaded.get_local_position(), glm::vec3(3, 0, 0));
}

TEST_F(EntityTest, BillboardKindsOutsideOneToThreeLeaveTheRotationAlone) {
    ae::Scene scene;
    host.scene = &scene;
    scene.create_default_camera();
    scene.get_world_scene()->pass_update(1.0f / 33);
    // Kind 3 comes last and must turn the entity; 0, 4 and 5 must leave the identity rotation as
    // it was.
    for (int kind : {0, 4, 5, 3}) {
        SCOPED_TRACE(kind);
        Entity entity("e");
        // Beside the camera's axis, so that an upright facing is defined.
        auto* transform = add_transform(entity, {100, 0, 0});
        entity.set_billboard_kind(kind);
        entity.update_transform(1.0f / 33);
        entity.late_update(1.0f / 33);
        if (kind == 3) {
            // From (100, 0, 0) the direction to the camera is not along its axis, so turning to
            // face it changes the rotation.
            EXPECT_NE(transform->rotation, glm::quat(1, 0, 0, 0)) << "an upright billboard turns to the camera";
        } else {
            EXPECT_EQ(transform->rotation, glm::quat(1, 0, 0, 0));
        }
    }
}

TEST_F(EntityTest, AnOrientedScreenAnchorTurnsTheEntityAlongTheProjectedDirection) {
    ae::Scene scene;
    host.scene = &scene;
    scene.create_default_camera();
    Entity anchor("anchor");  // at the origin, which the default camera sees at the screen centre
    struct Case {
        const char* name;
        glm::vec3 direction;
        float degrees;  // about +z
    };
    // Screen directions map to turns about +z: up gives 0 degrees, right gives -90 degrees, down
    // gives 180 degrees; the length of (2, 0, 0) does not change the angle.
    const Case cases[] = {{"up the screen", {0, 1, 0}, 0}, {"to the right", {2, 0, 0}, -90}, {"down", {0, -1, 0}, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity follower("follower");
        // Ignores the parent so only the anchor sets the rotation.
        follower.ignore_parent = true;
        auto* transform = add_transform(follower, {});
        follower.set_screen_anchor(&anchor, false, {}, true, c.direction);
        follower.late_update(1.0f / 33);
        const glm::quat expected = glm::angleAxis(glm::radians(c.degrees), glm::vec3(0, 0, 1));
        // q and -q are the same rotation, so the absolute dot product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(transform->rotation, expected)), 1.0f, 1e-4f);

        // Cleared, the anchor no longer moves it.
        follower.clear_screen_anchor();
        // Reset by hand first, so that a rotation left from the anchored frame is not mistaken for
        // a new turn.
        transform->rotation = glm::quat(1, 0, 0, 0);
        follower.late_update(1.0f / 33);
        EXPECT_EQ(transform->rotation, glm::quat(1, 0, 0, 0));
    }
}

}  // namespace

// The frame step reaches an int: a rate of 0, a negative or non-finite one steps nothing, and a
// stalled clock's frame is cut to an hour.
TEST(FrameMilliseconds, StepsAreWholeMillisecondsWithinAnHour) {
    struct Case {
        float rate;
        int expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 1/(1/33) gives 33 ms; 1e-12 gives 1e12 ms, which is cut to 3600000, the milliseconds in one
    // hour.
    for (const Case& c : {Case{1.0f / 33, 33}, Case{0.0f, 0}, Case{-0.5f, 0}, Case{inf, 0},
                          Case{std::nanf(""), 0}, Case{1e-12f, 3600000}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(ae::frame_milliseconds(c.rate), c.expected);
    }
}
