/*
 * Tests how a collision listener reports contacts to the script host. Each report lands in
 * host.collisions with a function id, the listener's body name first, the other body's name, a
 * point count and two point lists. The fixture builds a world with a ground and a unit box whose
 * handler is id 7. Some tests step that world with run_frames, others call on_collision directly
 * with bare Bullet objects whose user pointer is a std::string name. A handler of -1 leaves an
 * inactive listener, "enable_more_contact_test" lets contact_test add one-point reports from
 * Bullet's own query, and the last test expects a log line when there is no script VM.
 */
#include "engine/physics/ar_collision_callback.h"

#include <gtest/gtest.h>

#include <string>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/base/application/ar_application_controller.h"
#include "physics_test_host.h"
#include "support/test_support.h"

namespace {

using ae::ARVec3;
using ae::test::box_settings;

class CollisionReportTest : public ae::test::PhysicsTest {
protected:
    // A unit box resting on the ground, its listener calling kept function 7.
    ae::Entity* rest_box_on_ground() {
        make_world();
        add_ground();
        // The box centre at y = 0.5 with unit edges puts its bottom face at y = 0, the height
        // where the first test expects every contact point.
        ae::Entity* box = add_body("box", glm::vec3(0.0f, 0.5f, 0.0f), box_settings("dynamic", ARVec3(1, 1, 1)));
        // Handler id 7 is what each report from this box carries as function_id.
        body_of(box)->set_collision_handler(7);
        return box;
    }
};

TEST_F(CollisionReportTest, ARestingBoxReportsItsBottomFaceEveryStep) {
    rest_box_on_ground();
    for (int frame = 0; frame < 10; ++frame) {
        // Cleared each frame so the size check counts only the reports of this one step.
        host.collisions.clear();
        run_frames(1);
        ASSERT_EQ(host.collisions.size(), 1u) << "frame " << frame;
        const ae::test::CollisionCall& call = host.collisions[0];
        EXPECT_EQ(call.function_id, 7);
        EXPECT_EQ(call.name, "box");
        EXPECT_EQ(call.other_name, "ground");
        // A Bullet manifold keeps at most four points, so a face lying on the ground reports from
        // one to four.
        EXPECT_GE(call.count, 1);
        EXPECT_LE(call.count, 4);
        ASSERT_EQ(call.points.size(), static_cast<size_t>(call.count));
        ASSERT_EQ(call.other_points.size(), static_cast<size_t>(call.count));
        // Points lie on the box's bottom face: y near 0, and x and z within the half edge 0.5,
        // each with 0.05 of slack.
        for (const ARVec3& p : call.points) {
            EXPECT_NEAR(p.y, 0.0f, 0.05f);
            EXPECT_LE(std::fabs(p.x), 0.5f + 0.05f);
            EXPECT_LE(std::fabs(p.z), 0.5f + 0.05f);
        }
    }
}

TEST_F(CollisionReportTest, TheListenersBodyComesFirst) {
    struct Case {
        const char* listener;
        const char* a;
        const char* b;
        const char* first;
        const char* second;
    };
    // Each row gives the listener's name, the names held by A and B, and the names the report must
    // put first and second.
    const Case cases[] = {
        {"me", "me", "other", "me", "other"},
        {"me", "other", "me", "me", "other"},
        {"me", "me", "me", "me", "me"},
        {"", "", "", "", ""},
        {"", "a", "", "", "a"},
        {"stranger", "a", "b", "a", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listener << " with " << c.a << ", " << c.b);
        host.collisions.clear();
        btCollisionObject a;
        btCollisionObject b;
        std::string name_a = c.a;
        std::string name_b = c.b;
        // The bare Bullet objects carry their names as pointers to these strings, which live until
        // the end of the loop body.
        a.setUserPointer(&name_a);
        b.setUserPointer(&name_b);
        ae::ARCollisionListenerForLua listener(c.listener, 3);
        // Points on A at x = 1, on B at x = 2, so the lists show which body went first.
        listener.on_collision(&a, &b, {btVector3(1, 0, 0), btVector3(1, 1, 0)},
                              {btVector3(2, 0, 0), btVector3(2, 1, 0)});
        ASSERT_EQ(host.collisions.size(), 1u);
        const ae::test::CollisionCall& call = host.collisions[0];
        EXPECT_EQ(call.name, c.first);
        EXPECT_EQ(call.other_name, c.second);
        // The swap is decided by B's name alone: when the listener's name equals B's, B's points
        // go first even if A's name matches too, as in the "me, me, me" and all-empty rows.
        const bool swapped = std::string(c.listener) == c.b;
        EXPECT_FLOAT_EQ(call.points[0].x, swapped ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(call.other_points[0].x, swapped ? 1.0f : 2.0f);
        // The count is the number of point pairs handed in, here two.
        EXPECT_EQ(call.count, 2);
    }
}

TEST_F(CollisionReportTest, ABodyWithoutHandlerIsNeitherTestedNorReported) {
    ae::Entity* box = rest_box_on_ground();
    // A handler of -1 keeps the listener object but makes it inactive, so five steps give no
    // report.
    body_of(box)->set_collision_handler(-1);
    ASSERT_NE(body_of(box)->get_collision_listener(), nullptr);
    EXPECT_FALSE(body_of(box)->get_collision_listener()->is_active());
    run_frames(5);
    EXPECT_TRUE(host.collisions.empty());
    // Changing the handler takes effect at the next step.
    body_of(box)->set_collision_handler(9);
    run_frames(1);
    ASSERT_FALSE(host.collisions.empty());
    EXPECT_EQ(host.collisions.back().function_id, 9);
}

// A manifold that holds no point (added here through the dispatcher) sends the test on to Bullet's
// own contact query when the fallback is on: one report per point, each with one-point lists.
TEST_F(CollisionReportTest, AnEmptyManifoldFallsBackToBulletsQueryWhenAsked) {
    ae::Entity* box = rest_box_on_ground();
    // Three steps run first so that the box and the ground share a manifold with points.
    run_frames(3);
    ae::ARPhysicsWorld& world = *host.world;
    btDispatcher* dispatcher = world.get_bt_world()->getDispatcher();
    btCollisionObject* object = body_of(box)->get_rigid_body();
    btPersistentManifold* empty = dispatcher->getNewManifold(object, body_of(entities[0].get())->get_rigid_body());
    // Both passes use the same world and manifolds, so only the property differs between them.
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "fallback on" : "fallback off");
        world.set_property_bool("enable_more_contact_test", fallback);
        host.collisions.clear();
        world.contact_test(object, *body_of(box)->get_collision_listener());
        ASSERT_GE(host.collisions.size(), 1u);
        const int manifold_points = host.collisions[0].count;
        EXPECT_GE(manifold_points, 1) << "the real manifold reports first";
        // Every report after the first counts as a single from Bullet's contact query.
        const size_t singles = host.collisions.size() - 1;
        if (!fallback) {
            EXPECT_EQ(singles, 0u);
            continue;
        }
        EXPECT_GE(singles, 1u);
        for (size_t i = 1; i < host.collisions.size(); ++i) {
            EXPECT_EQ(host.collisions[i].count, 1);
            EXPECT_EQ(host.collisions[i].points.size(), 1u);
            EXPECT_EQ(host.collisions[i].other_points.size(), 1u);
            EXPECT_EQ(host.collisions[i].name, "box");
        }
    }
    // The empty manifold goes back to the dispatcher that made it.
    dispatcher->releaseManifold(empty);
}

TEST(CollisionReportEngineTest, WithoutAScriptVmTheControllerSaysSo) {
    ae::WorldHost* engine_host = ae::get_world_host();
    ASSERT_NE(engine_host, nullptr) << "the engine installs its host when the library loads";
    // The controller is created here, yet with no script VM the listener cannot reach a handler,
    // so the call must leave the log line below rather than a report.
    ae::ARApplicationController::get_instance();
    ae::test::LogCapture log;
    btCollisionObject a;
    btCollisionObject b;
    ae::ARCollisionListenerForLua listener("a", 1);
    listener.on_collision(&a, &b, {btVector3(0, 0, 0)}, {btVector3(0, 0, 0)});
    EXPECT_TRUE(log.contains("lua_handler is nullptr!\n"));
}

}  // namespace
