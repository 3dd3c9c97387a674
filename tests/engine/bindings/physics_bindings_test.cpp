// The physics module as a case script sees it: the application's current scene with a "ground"
// slab and a "box" in the case VM (all three modules open), real Bullet worlds and bodies, and a
// host that steps the scene's world and hands collision reports to the script's functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "app_script.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/physics/fake_models.h"
#include "engine/physics/physics_values.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/live_wrappers.h"
#include "support/box_mesh.h"

namespace ae::test {
namespace {

// Physics as the running engine sees it: the current scene's world (or one a test puts in its
// place), collision reports handed to the script's function.
class ScriptPhysicsHost final : public PhysicsTestHost {
public:
    // A world the test set takes precedence. Otherwise it is the scene's world, and null when
    // there is no scene.
    std::shared_ptr<ARPhysicsWorld> get_current_physics_world() override {
        if (world) return world;
        return scene ? scene->get_physics_world_reference() : nullptr;
    }
    // Each report is first recorded by the base host, then passed to the Lua function with
    // signature "ssaai": two names, two point arrays and a count. With no Lua handler it is only
    // recorded.
    void invoke_collision_handler(int function_id, const std::string& name, const std::string& other_name,
                                  const ArrayData& points, const ArrayData& other_points, int count) override {
        PhysicsTestHost::invoke_collision_handler(function_id, name, other_name, points, other_points, count);
        if (handler) {
            handler->invoke_lua_callback(function_id, "ssaai", name.c_str(), other_name.c_str(), &points, &other_points,
                                         count);
        }
    }

    // Set in SetUp to the application's current scene.
    ARScene* scene = nullptr;
    // The case VM's Lua handler, which collision reports are invoked through.
    LuaHandler* handler = nullptr;
};

class PhysicsBindings : public AppScriptTest {
protected:
    // The fixture's host is installed before the base SetUp and the application are created, and
    // the previous host is kept so TearDown can restore it.
    void SetUp() override {
        _previous_host = get_world_host();
        set_world_host(&host);
        install_fake_models(host);
        controller = ARApplicationController::get_instance();
        AppScriptTest::SetUp();
        // The application is given the VM's Lua handler, so that the script's function ids resolve
        // in this VM.
        app = controller->add_application_with_name("case");
        app->set_lua_handler(vm->get_lua_handler());
        // The scene is loaded by the script itself, and the C++ side then takes the same current
        // scene.
        ASSERT_TRUE(run("app = ae.ARApplication:shared_application()\n"
                        "app:add_scene_from_json('a.json', 'main')\n"
                        "scene = app:get_current_scene()"));
        scene = app->get_current_scene();
        ASSERT_NE(scene, nullptr);
        host.scene = scene;
        host.handler = vm->get_lua_handler();
        // A slab whose top face lies at y = 0, and a unit box above it.
        ground = add_entity("ground", glm::vec3(0, -0.5f, 0), glm::vec3(-10, -0.5f, -10), glm::vec3(10, 0.5f, 10));
        box = add_entity("box", glm::vec3(0, 5, 0), glm::vec3(-0.5f), glm::vec3(0.5f));
        ASSERT_TRUE(run("ground = scene:node_with_name('ground')\nbox = scene:node_with_name('box')"));
    }
    void TearDown() override {
        // Bodies made outside the scene go before the worlds they joined.
        entities.clear();
        // The test world is dropped after the entities that may have bodies in it.
        host.world.reset();
        // After the controller is destroyed, the base teardown runs and the earlier host is
        // restored, undoing SetUp in reverse order.
        ARApplicationController::destroy_instance();
        AppScriptTest::TearDown();
        set_world_host(_previous_host);
    }

    Entity* add_entity(const char* name, const glm::vec3& position, const glm::vec3& low, const glm::vec3& high) {
        // The scene takes the entity; destroy() below removes it from the scene, which deletes it.
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        give_box_mesh(*entity, low, high);
        scene->add_entity(entity);
        // The pose is set after the entity joins the scene.
        entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position));
        // scene_entities only lists these entities for the frame pass; it does not own them.
        scene_entities.push_back(entity);
        return entity;
    }

    // The world with gravity -9.8, a dynamic box and a static ground, `body` and `floor` in Lua.
    void make_world_with_bodies() {
        // create_physics_body takes mass, restitution and friction in that order: a box of mass 1
        // and a static ground of mass 0, both with friction 0.5.
        ASSERT_TRUE(run(R"(
            scene:create_physics_world(ae.ARVec3(0, -9.8, 0))
            world = scene:get_physics_world()
            box:create_physics_body(1, 0, 0.5, "dynamic", "box")
            ground:create_physics_body(0, 0, 0.5, "static", "box")
            body = box:get_physics_body()
            floor = ground:get_physics_body()
        )"));
        ASSERT_NE(scene->get_physics_world(), nullptr);
        // Both bodies must exist before a test uses them.
        ASSERT_EQ(global("body ~= nil and floor ~= nil"), "true");
    }

    // An 8 x 8 cloth below a kinematic bar at y = 2, made outside the scene in its world, as
    // `cloth` and `bar` in Lua.
    void make_cloth_under_bar() {
        // The bar is kinematic, so it only moves where a test puts its matrix.
        bar = add_body_in_world("bar", glm::vec3(0, 2, 0), box_settings("kinematic", ARVec3(1, 0.05f, 0.05f)));
        // The cloth and the bar are made outside the scene and owned by `entities`, which TearDown
        // clears before the worlds go.
        cloth = add_soft_skeleton(entities, "areal_skeleton", 64, 8, glm::vec3(-0.35f, 2.0f, 0), 0.1f);
        push_body(body_of(cloth), "cloth");
        push_body(body_of(bar), "bar");
    }

    Entity* add_body_in_world(const char* name, const glm::vec3& position, const MapData& settings) {
        // The entity is owned by `entities`.
        entities.push_back(std::make_unique<Entity>(name));
        Entity* entity = entities.back().get();
        entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position));
        auto* component = static_cast<PhysicsComponent*>(entity->add_component(COMPONENT_PHYSICS));
        // The component is configured from the settings, then updated once with a time of 0 before
        // it is returned.
        component->configure(settings, -1);
        component->update(0.0f);
        return entity;
    }

    // The body is pushed as an ae::ARPhysicsBody userdata under the given global name.
    void push_body(ARPhysicsBody* body, const char* name) {
        tolua_pushusertype(state(), body, "ae::ARPhysicsBody");
        lua_setglobal(state(), name);
    }

    // Frames as the engine runs them: the entity pass, then the step of the scene's world.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // A copy of the scene's entities plus the owned ones, so that the pass works on a list
            // fixed for the frame.
            std::vector<Entity*> all(scene_entities);
            for (auto& entity : entities) all.push_back(entity.get());
            for (Entity* entity : all) {
                for (BaseComponent* component : entity->get_components()) component->update(1.0f / 16.67f);
            }
            // The world is stepped after every component has been updated.
            scene->step_physics(16.67f);
        }
    }

    // Takes the entity out of the scene, which deletes it.
    void destroy(Entity* entity) {
        // The pointer is dropped from scene_entities before the scene deletes the entity, so
        // frames() never visits a freed entity.
        scene_entities.erase(std::remove(scene_entities.begin(), scene_entities.end(), entity), scene_entities.end());
        ASSERT_TRUE(scene->destroy_entity(entity));
    }

    static ARPhysicsBody* body_of(Entity* entity) {
        auto* component = static_cast<PhysicsComponent*>(entity->find_component(COMPONENT_PHYSICS));
        // Null when the entity has no physics component.
        return component ? component->get_body() : nullptr;
    }
    ARPhysicsBody* box_body() const { return body_of(box); }
    // Bullet's own pose of the box (the entity refuses a pose that is not finite, so its matrix
    // would hide one).
    bool box_pose_is_finite() const {
        const btTransform& pose = box_body()->get_rigid_body()->getWorldTransform();
        const btVector3& origin = pose.getOrigin();
        const btQuaternion turn = pose.getRotation();
        return std::isfinite(origin.x()) && std::isfinite(origin.y()) && std::isfinite(origin.z()) &&
               std::isfinite(turn.x()) && std::isfinite(turn.y()) && std::isfinite(turn.z()) && std::isfinite(turn.w());
    }

    ScriptPhysicsHost host;
    ARApplicationController* controller = nullptr;
    ARApplication* app = nullptr;
    ARScene* scene = nullptr;
    Entity* ground = nullptr;
    Entity* box = nullptr;
    Entity* bar = nullptr;
    Entity* cloth = nullptr;
    std::vector<Entity*> scene_entities;
    // Entities outside the scene (owned here).
    std::vector<std::unique_ptr<Entity>> entities;

private:
    WorldHost* _previous_host = nullptr;
};

// A second create keeps the first world and its gravity. Odd arguments to the rotate locks raise
// no script error.
TEST_F(PhysicsBindings, TheWorldIsMadeOnceAndKeepsItsFirstGravity) {
    ASSERT_TRUE(run(R"(
        before = scene:get_physics_world()
        scene:create_physics_world(ae.ARVec3(0, -9.8, 0))
        first = scene:get_physics_world()
        scene:create_physics_world(ae.ARVec3(0, -1, 0))
        same = scene:get_physics_world() == first and scene:get_physics_world() == first
        scene:enable_only_rotate_vertical(1, "x", nil)
        scene:enable_only_rotate_horizontal()
    )"));
    // Before the first create there is no world.
    EXPECT_EQ(global("before"), "nil");
    EXPECT_EQ(global("same"), "true");
    ASSERT_NE(scene->get_physics_world(), nullptr);
    // The gravity is still -9.8 from the first create, not -1.
    EXPECT_FLOAT_EQ(scene->get_physics_world()->get_gravity().y, -9.8f);
    // Declaring the scene class again leaves its collector: a scene the script made goes with its
    // value, and its world with it.
    const int live = live_wrapper_count();
    // A scene made by the script, together with its world, is released when its value is
    // collected, so the live wrapper count returns to where it was.
    ASSERT_TRUE(run(R"(
        local made = ae.ARScene()
        made:create_physics_world(ae.ARVec3(0, -1, 0))
        made_world = made:get_physics_world() ~= nil
        made = nil
        collectgarbage("collect")
    )"));
    EXPECT_EQ(global("made_world"), "true");
    EXPECT_EQ(live_wrapper_count(), live);
}

TEST_F(PhysicsBindings, GravityThatIsNotFiniteMakesNoWorld) {
    // 0/0 is NaN and 1/0 is infinite in Lua. Each gravity is refused, logs a line and leaves the
    // scene with no world.
    for (const char* gravity : {"ae.ARVec3(0, 0/0, 0)", "ae.ARVec3(1/0, -9.8, 0)", "ae.ARVec3(0, -9.8, -1/0)"}) {
        SCOPED_TRACE(gravity);
        LogCapture log;
        ASSERT_TRUE(run("scene:create_physics_world(" + std::string(gravity) + ")"));
        EXPECT_TRUE(log.contains("gravity refused"));
        EXPECT_EQ(global("scene:get_physics_world()"), "nil");
    }
    // A finite gravity afterwards still makes a world, so the refusals left nothing behind.
    ASSERT_TRUE(run("scene:create_physics_world(ae.ARVec3(0, -9.8, 0))"));
    EXPECT_NE(global("scene:get_physics_world()"), "nil");
}

// Point, hinge and slider constraints return ids. A number where the pivot vector belongs makes
// the call return no values and logs an argument error.
TEST_F(PhysicsBindings, ConstraintsYieldIdsAndAWrongPivotYieldsNothing) {
    make_world_with_bodies();
    LogCapture log;
    ASSERT_TRUE(run(R"(
        one = world:add_point_constraint(body, ae.ARVec3())
        two = world:add_point_constraint(body, floor, ae.ARVec3(), ae.ARVec3(0, 1, 0))
        wrong = select('#', world:add_point_constraint(body, 5))
        framed = world:add_hinge_constraint(body, ae.ARVec3(), ae.ARVec3(0, 0, 1), ae.ARVec2(-1, 1))
        unframed = world:add_hinge_constraint(body, ae.ARVec3(), ae.ARVec3(0, 0, 1), ae.ARVec2(-1, 1), nil)
        slider = world:add_slider_constraint(body, ae.ARVec3(), ae.ARVec3(1, 0, 0), ae.ARVec2(-1, 1))
    )"));
    EXPECT_EQ(global("type(one) == 'number' and one >= 0"), "true");
    EXPECT_EQ(global("type(two) == 'number' and two >= 0 and two ~= one"), "true");
    // select('#', ...) counts the values returned, and the wrong form returned none.
    EXPECT_EQ(global("wrong"), "0");
    EXPECT_TRUE(log.contains("Lua error::#ferror in function '#ferror in function 'add_point_constraint'.'"
                             "|argument type:ae::ARVec3|argument #3|\n"));
    EXPECT_EQ(global("slider >= 0"), "true");
    frames(1);
    btSoftRigidDynamicsWorld* bt = scene->get_physics_world()->get_bt_world();
    // Five constraints: one, two, framed, unframed and slider.
    ASSERT_EQ(bt->getNumConstraints(), 5);
    // The ids come back as text, and std::stod also accepts a number with a decimal part.
    const int framed = static_cast<int>(std::stod(global("framed")));
    const int unframed = static_cast<int>(std::stod(global("unframed")));
    int hinges = 0;
    for (int i = 0; i < bt->getNumConstraints(); ++i) {
        auto* hinge = dynamic_cast<btHingeConstraint*>(bt->getConstraint(i));
        if (!hinge) continue;
        ++hinges;
        const int id = hinge->getUserConstraintId();
        ASSERT_TRUE(id == framed || id == unframed);
        // Each hinge's user constraint id is the id its call returned, which tells the two hinges
        // apart.
        EXPECT_EQ(hinge->getUseReferenceFrameA(), id == framed) << "an absent last argument is true, nil false";
    }
    EXPECT_EQ(hinges, 2);
}

// Removing an id that is already gone, or was never given, leaves the remaining constraints alone.
TEST_F(PhysicsBindings, RemovingAConstraintThatIsNotThereChangesNothing) {
    make_world_with_bodies();
    ASSERT_TRUE(run(R"(
        kept = world:add_point_constraint(body, ae.ARVec3())
        gone = world:add_point_constraint(floor, ae.ARVec3())
        world:remove_constraint(gone)
        world:remove_constraint(gone)
        world:remove_constraint(123456789)
    )"));
    frames(1);
    // Only `kept` is left after the removals.
    EXPECT_EQ(scene->get_physics_world()->get_constraint_count(), 1u);
    // The body of the last constraint goes: its world drops the constraint with it.
    ASSERT_TRUE(run("held = world:add_point_constraint(body, floor, ae.ARVec3(), ae.ARVec3())"));
    frames(1);
    EXPECT_EQ(scene->get_physics_world()->get_constraint_count(), 2u);
    // Destroying the ground takes its body out of the world, and with it the constraint that holds
    // it.
    destroy(ground);
    ASSERT_TRUE(run("world:remove_constraint(held)"));
    frames(2);
    // Two frames later only `kept` remains, even though `held` was removed after its body had
    // gone.
    EXPECT_EQ(scene->get_physics_world()->get_constraint_count(), 1u);
}

// A unit box of half size 0.5 becomes a box shape scaled by the optional sixth argument: 1 by
// default, so 0.5, and 2 gives 1.0.
TEST_F(PhysicsBindings, BodiesFromValuesTakeShapeScaleOne) {
    struct Case {
        const char* call;
        float half_extent;
    };
    const Case cases[] = {
        {"box:create_physics_body(1, 0.5, 0.5, 'dynamic', 'box')", 0.5f},
        {"box:create_physics_body(1, 0.5, 0.5, 'dynamic', 'box', 2)", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Repeating create each time is harmless, since a second create keeps the first world.
        ASSERT_TRUE(run("scene:create_physics_world(ae.ARVec3(0, -9.8, 0))"));
        ASSERT_TRUE(run(c.call));
        auto* shape = dynamic_cast<btBoxShape*>(box_body()->get_bt_shape());
        ASSERT_NE(shape, nullptr);
        EXPECT_NEAR(shape->getHalfExtentsWithMargin().y(), c.half_extent, 1e-4f);
        EXPECT_EQ(box_body()->get_mass(), 1.0f);
        EXPECT_EQ(box_body()->get_restitution(), 0.5f);
        // The next case starts from a box without a body.
        box->remove_component(box->find_component(COMPONENT_PHYSICS));
    }
    // The ground was never given a body in this test.
    EXPECT_EQ(global("ground:get_physics_body()"), "nil");
}

// In the table form, the second argument is the collision function. Each report puts the body's
// own name before the other's.
TEST_F(PhysicsBindings, TheTableFormReportsCollisionsToItsFunctionOwnNameFirst) {
    ASSERT_TRUE(run(R"(
        scene:create_physics_world(ae.ARVec3(0, -9.8, 0))
        ground:create_physics_body(0, 0, 0.5, "static", "box")
        reports = {}
        box:create_physics_body({mass = 1, physics_type = "dynamic", shape_type = "box"},
            function(name, other, points, other_points, count)
                reports[#reports + 1] = {name = name, other = other, points = points, count = count}
            end)
    )"));
    ASSERT_NE(box_body(), nullptr);
    // The box's bottom starts 4.5 above the ground; with gravity 9.8 it lands within the 120
    // frames and touches the ground.
    frames(120);
    ASSERT_EQ(global("#reports > 0"), "true");
    EXPECT_EQ(global("reports[1].name"), "box");
    EXPECT_EQ(global("reports[1].other"), "ground");
    EXPECT_EQ(global("type(reports[1].count) == 'number' and reports[1].count >= 1"), "true");
    EXPECT_NE(global("reports[1].points"), "nil");
}

// A second set_collision_handler replaces the first, and a number in place of a function means the
// script hears no reports.
TEST_F(PhysicsBindings, ALaterHandlerReplacesTheEarlierAndANumberReportsNothing) {
    make_world_with_bodies();
    ASSERT_TRUE(run(R"(
        first, second = 0, 0
        body:set_collision_handler(function() first = first + 1 end)
        body:set_collision_handler(function() second = second + 1 end)
    )"));
    frames(120);
    EXPECT_EQ(global("first"), "0");
    EXPECT_EQ(global("second > 0"), "true");
    // Clearing the recorded reports leaves only those from after the number was set.
    host.collisions.clear();
    ASSERT_TRUE(run("body:set_collision_handler(5)\nsecond = 0"));
    frames(10);
    EXPECT_EQ(global("second"), "0");
    // The host still records contacts, but with a negative function id, so no Lua function is
    // called.
    for (const CollisionCall& call : host.collisions) EXPECT_LT(call.function_id, 0);
}

TEST_F(PhysicsBindings, AScriptedBoxDropsOntoTheGroundAndRests) {
    ASSERT_TRUE(run(R"(
        scene:create_physics_world(ae.ARVec3(0, -9.8, 0))
        ground:create_physics_body(0, 0, 0.5, "static", "box")
        box:create_physics_body(1, 0, 0.5, "dynamic", "box")
    )"));
    frames(180);
    // Resting on the top face at 0, the centre of the half-size-0.5 box is at 0.5, give or take
    // 0.02.
    EXPECT_NEAR(box->get_world_matrix()[3].y, 0.5f, 0.02f);
}

// Two cloth nodes are anchored to a bar that moves one unit along x; they follow it, and fall once
// the anchors are removed. An anchor on the rigid box is added and removed without effect.
TEST_F(PhysicsBindings, AnAnchorHoldsAClothNodeOnAMovingBarUntilRemoved) {
    make_world_with_bodies();
    make_cloth_under_bar();
    btSoftBody* soft = body_of(cloth)->get_soft_body();
    ASSERT_NE(soft, nullptr);
    // The two top corners, each on the point of the bar it starts at.
    ASSERT_TRUE(run(R"(
        cloth:append_anchor(0, bar, ae.ARVec3(-0.35, 0, 0), false, true, 1)
        cloth:append_anchor(7, bar, ae.ARVec3(0.35, 0, 0), false, true, 1)
        body:append_anchor(0, bar, ae.ARVec3(), false, true, 1)
        body:remove_anchor(0)
    )"));
    for (int frame = 1; frame <= 120; ++frame) {
        // The bar moves 1/120 along x each frame and reaches x = 1 at frame 120.
        bar->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(frame / 120.0f, 2.0f, 0)));
        frames(1);
    }
    const btTransform& at = body_of(bar)->get_rigid_body()->getWorldTransform();
    // The bar's point that node 0 is anchored to: (-0.35, 0, 0) from the bar's pose, about (0.65,
    // 2, 0) at the end.
    const btVector3 held = at * btVector3(-0.35f, 0, 0);
    // An anchor that does not pin lets the node lag a little under the cloth's weight.
    EXPECT_LT((soft->m_nodes[0].m_x - held).length(), 0.25f) << "the node follows the bar";
    // -0.35 + 0.75 = 0.4, so the node has moved most of the way with the bar.
    EXPECT_GT(soft->m_nodes[0].m_x.x(), -0.35f + 0.75f) << "one unit along";
    ASSERT_TRUE(run("cloth:remove_anchor(0)\ncloth:remove_anchor(7)"));
    frames(30);
    // Thirty frames after release the node is more than 0.5 below the height where it was held.
    EXPECT_LT(soft->m_nodes[0].m_x.y(), held.y() - 0.5f) << "let go, the node falls";
    EXPECT_TRUE(box_pose_is_finite());
    EXPECT_NEAR(box->get_world_matrix()[3].y, 0.5f, 0.02f) << "an anchor on a rigid body held nothing: it fell";
}

// Every row passes a value that is not finite, an index out of range, or a wrong self or argument,
// and must log its line and leave r as nil or -1. The last row constrains a body to itself; it is
// allowed to return an id, but the box must stay finite.
TEST_F(PhysicsBindings, HostileCallsAreRefusedWithALineNamingTheValue) {
    make_world_with_bodies();
    make_cloth_under_bar();
    add_entity("spare", glm::vec3(3, 1, 0), glm::vec3(-0.5f), glm::vec3(0.5f));
    ASSERT_TRUE(run("spare = scene:node_with_name('spare')"));
    struct Case {
        const char* script;
        const char* line;
    };
    const Case cases[] = {
        {"r = world:add_point_constraint(body, ae.ARVec3(0/0, 0, 0))",
         "pivot refused"},
        {"r = world:add_point_constraint(body, floor, ae.ARVec3(), ae.ARVec3(1/0, 0, 0))", "pivot_b refused"},
        {"r = world:add_hinge_constraint(body, ae.ARVec3(), ae.ARVec3(0/0, 0, 1), ae.ARVec2(-1, 1))", "axis refused"},
        {"r = world:add_slider_constraint(body, ae.ARVec3(), ae.ARVec3(1, 0, 0), ae.ARVec2(0, 1/0))",
         "limits refused"},
        {"r = world:add_hinge_constraint(body, ae.ARVec3(-1/0, 0, 0), ae.ARVec3(0, 0, 1), ae.ARVec2(-1, 1))",
         "pivot refused"},
        {"spare:create_physics_body(0/0, 0, 0.5, 'dynamic', 'box')", "mass refused"},
        {"spare:create_physics_body(1, 0/0, 0.5, 'dynamic', 'box')", "restitution refused"},
        {"spare:create_physics_body(1, 0, -1/0, 'dynamic', 'box')", "friction refused"},
        // The table form given no table has no description to read: the conversion says so.
        {"spare:create_physics_body('box', print)", "is not a table"},
        {"spare:create_physics_body()", "is not a table"},
        {"box:create_physics_body(1, 0, 0.5, 'dynamic', 'box', 1/0)", "shape_scale refused"},
        {"cloth:append_anchor(0, bar, ae.ARVec3(), false, true, 0/0)", "anchor influence refused"},
        {"cloth:append_anchor(0, bar, ae.ARVec3(0, 1/0, 0), false, true, 1)", "anchor pivot refused"},
        {"cloth:append_anchor(2147483647, bar, ae.ARVec3(), false, true, 1)", "anchor"},
        {"cloth:append_anchor(-1, bar, ae.ARVec3(), false, true, 1)", "anchor"},
        {"cloth:remove_anchor(2147483647)", "anchor removal"},
        {"world:set_debug_draw_mode(-1)", "set_debug_draw_mode: the mode -1"},
        {"ae.ARNode.create_physics_body(scene, 1, 0, 0, 'dynamic', 'box')",
         "#ferror in function '#ferror in function 'create_physics_body'.'|argument type:ae::ARNode|argument #1|\n"},
        {"world.add_point_constraint(nil, body, ae.ARVec3())",
         "#ferror in function 'invalid 'self' in function 'add_point_constraint''"},
        {"r = world:add_point_constraint(body, body, ae.ARVec3(), ae.ARVec3(0, 1, 0))", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        LogCapture log;
        // r is reset before each row, so a value left by an earlier row is never mistaken for this
        // row's.
        ASSERT_TRUE(run("r = nil\n" + std::string(c.script)));
        if (*c.line) {
            // An empty line in a row means nothing about the log is expected.
            EXPECT_TRUE(log.contains(c.line));
        }
        EXPECT_TRUE(global("r") == "nil" || global("r") == "-1" || *c.line == '\0') << global("r");
    }
    // Every create on the spare was refused, so it has no body.
    EXPECT_EQ(global("spare:get_physics_body()"), "nil");
    // The debug mode -1 was refused, so debug drawing stays off.
    EXPECT_FALSE(scene->get_physics_world()->is_debug_drawing());
    frames(120);
    // 120 frames with every refused call behind it, including the body constrained to itself.
    EXPECT_TRUE(box_pose_is_finite()) << "a body constrained to itself keeps a finite pose";
    EXPECT_TRUE(is_finite(cloth->get_world_matrix()));
}

// A body of another world: when it goes, only its own world drops what holds it.
TEST_F(PhysicsBindings, BodiesOfAnotherWorldAreRefused) {
    make_world_with_bodies();
    make_cloth_under_bar();
    // A second world, set as the host's world only while the stranger's body is made, so that its
    // body joins this world rather than the scene's.
    auto other = std::make_shared<ARPhysicsWorld>();
    other->set_gravity(0, -9.8f, 0);
    other->init();
    host.world = other;
    Entity* stranger = add_body_in_world("stranger", glm::vec3(3, 1, 0), box_settings("dynamic", ARVec3(1, 1, 1)));
    // With the override cleared, later lookups go back to the scene's world.
    host.world.reset();
    push_body(body_of(stranger), "stranger");
    LogCapture log;
    ASSERT_TRUE(run(R"(
        one = world:add_point_constraint(stranger, ae.ARVec3())
        two = world:add_point_constraint(body, stranger, ae.ARVec3(), ae.ARVec3())
        hinge = world:add_hinge_constraint(stranger, ae.ARVec3(), ae.ARVec3(0, 0, 1), ae.ARVec2(-1, 1))
        slider = world:add_slider_constraint(stranger, ae.ARVec3(), ae.ARVec3(1, 0, 0), ae.ARVec2(-1, 1))
        cloth:append_anchor(0, stranger, ae.ARVec3(), true, true, 1)
    )"));
    // Each of the four constraint calls returns -1, and the concatenation shows all four.
    EXPECT_EQ(global("one .. two .. hinge .. slider"), "-1-1-1-1");
    EXPECT_EQ(log.matching("stranger is not in this world").size(), 4u);
    EXPECT_TRUE(log.contains("stranger is not in its world"));
    // The stranger's entity is deleted before its world is released, in the same order TearDown
    // keeps.
    entities.erase(std::remove_if(entities.begin(), entities.end(),
                                  [stranger](const std::unique_ptr<Entity>& e) { return e.get() == stranger; }),
                   entities.end());
    other.reset();
    frames(10);
    // None of the refused calls added a constraint to the scene's world.
    EXPECT_EQ(scene->get_physics_world()->get_constraint_count(), 0u);
    EXPECT_TRUE(box_pose_is_finite());
}

// Scripts keep bodies and worlds past their owners: a kept one answers the self error.
TEST_F(PhysicsBindings, KeptBodiesAndWorldsThatWentAreCutOff) {
    // A scene made here and pushed to the script, plus the box's body, are both deleted while the
    // script still holds them.
    make_world_with_bodies();
    auto* other = new ARScene();
    tolua_pushusertype(state(), other, "ae::ARScene");
    lua_setglobal(state(), "other");
    ASSERT_TRUE(run(R"(
        other:create_physics_world(ae.ARVec3(0, -9.8, 0))
        kept_world = other:get_physics_world()
    )"));
    // Destroying the box deletes its body, which `body` in the script still refers to.
    destroy(box);
    // Deleting the scene takes its world with it, leaving kept_world referring to a world that is
    // gone.
    delete other;
    LogCapture log;
    ASSERT_TRUE(run(R"(
        body:set_collision_handler(function() end)
        body:remove_anchor(0)
        r = world:add_point_constraint(body, ae.ARVec3())
        kept_world:set_debug_draw_mode(1)
        gone = kept_world:add_point_constraint(floor, ae.ARVec3())
    )"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'set_collision_handler'"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'remove_anchor'"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'set_debug_draw_mode'"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'add_point_constraint'"));
    // The constraint call itself runs, since `world` is still alive, but a body that has gone
    // counts as no body, so it returns -1.
    EXPECT_EQ(global("r"), "-1") << "a body that went is no body";
    // Two more frames run while the script still holds the cut-off values.
    frames(2);
}

// A node's physics component may go while the node stays: the body it owned goes with it.
TEST_F(PhysicsBindings, ABodyKeptPastItsComponentIsCutOff) {
    // Removing the physics component deletes the body that the script's `body` still refers to.
    make_world_with_bodies();
    box->remove_component(box->find_component(COMPONENT_PHYSICS));
    LogCapture log;
    ASSERT_TRUE(run(R"(
        body:set_collision_handler(function() end)
        r = world:add_point_constraint(body, floor, ae.ARVec3(), ae.ARVec3())
        gone = box:get_physics_body()
    )"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'set_collision_handler'"));
    EXPECT_EQ(global("r"), "-1");
    // The node now has no physics body to hand out.
    EXPECT_EQ(global("gone"), "nil");
    frames(2);
    // No constraint was added with the body that went.
    EXPECT_EQ(scene->get_physics_world()->get_constraint_count(), 0u);
}

// Constraints are memory the VM's limit does not see: a world takes so many and refuses the rest.
TEST_F(PhysicsBindings, AWorldTakesAtMostItsCapOfConstraints) {
    // Point constraints are added a million times over; the world keeps k_max_constraints of them
    // and refuses the rest.
    make_world_with_bodies();
    LogCapture log;
    ASSERT_TRUE(run(R"(
        refused = 0
        local pivot = ae.ARVec3()
        for i = 1, 1000000 do
            if world:add_point_constraint(body, pivot) < 0 then refused = refused + 1 end
        end
    )"));
    EXPECT_EQ(scene->get_physics_world()->get_constraint_count(), ARPhysicsWorld::k_max_constraints);
    // Every call past the cap is refused: 1000000 minus the cap, as the script counted them.
    EXPECT_EQ(global("refused"), std::to_string(1000000 - ARPhysicsWorld::k_max_constraints));
    // The cap is logged once, not once for each refused call.
    EXPECT_EQ(log.matching("constraints already").size(), 1u);
    frames(2);
    // Two frames with the world full of constraints still leave the box's pose finite.
    EXPECT_TRUE(box_pose_is_finite());
}

}  // namespace
}  // namespace ae::test
