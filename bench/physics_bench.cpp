// Physics priced against bare Bullet. Stepping: 200 boxes resting on a ground, stepped through the
// world with its pre- and post-step syncs of every physics component (entity matrices written
// back), against the same 200 boxes in a bare Bullet world stepped with the same time steps.
// Reports: the contact reports of those 200 resting boxes, each handed to a Lua handler as two
// names and two point tables, against a bare contactTest of every body with a callback that only
// adds the points up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <lua.hpp>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/physics/physics_component.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"

namespace {

// Both scenes build this many dynamic boxes, so the engine and bare Bullet timings cover the same
// bodies.
constexpr int kBoxes = 200;
// The engine world takes its step in milliseconds, and the bare stepping call passes this same
// value times 0.001 as seconds.
constexpr float kFrameMs = 16.67f;

// Lays the boxes out in a 20 by 10 grid, 2 units apart and centred on the origin. For example, i =
// 0 gives (-19, 0.5, -9) and i = 199 gives (19, 0.5, 9). The height of 0.5 sets each unit box's
// bottom on the ground's top face at y = 0.
glm::vec3 box_position(int i) { return glm::vec3(float(i % 20) * 2.0f - 19.0f, 0.5f, float(i / 20) * 2.0f - 9.0f); }

// The engine's side for the bench: factories, the world, and collision reports into a script VM.
class BenchHost : public ae::WorldHost {
public:
    // Defines a Lua global on_contact that adds its fifth argument to points. It then takes a
    // reference to that function from the top of the stack, and the pop removes the copy that
    // lua_getglobal pushed, so the stack is left balanced. The returned id is what
    // set_collision_handler is given later.
    BenchHost() : _traits(ae::create_component_traits_table()) {
        vm.do_string("points = 0 function on_contact(name, other, mine, theirs, n) points = points + n end");
        lua_State* state = vm.get_lua_executor()->get_state();
        lua_getglobal(state, "on_contact");
        handler_id = ae::lua_ref_function(state, -1);
        lua_pop(state, 1);
    }
    ~BenchHost() override { ae::destroy_component_traits_table(_traits); }
    ae::ComponentTraitsTable get_component_traits() override { return _traits; }
    // There is no render queue and no scene: this bench only steps and queries physics.
    ae::RenderQueue* get_render_queue() override { return nullptr; }
    int get_screen_width() override { return 720; }
    int get_screen_height() override { return 1280; }
    ae::Scene* get_current_scene() override { return nullptr; }
    void invoke_script_function(int, int) override {}
    std::shared_ptr<ae::ARPhysicsWorld> get_current_physics_world() override { return world; }
    // The format "ssaai" passes two strings, two arrays and one int, in the order on_contact
    // declares name, other, mine, theirs and n.
    void invoke_collision_handler(int function_id, const std::string& name, const std::string& other_name,
                                  const ae::ArrayData& points, const ae::ArrayData& other_points, int count) override {
        vm.get_lua_handler()->invoke_lua_callback(function_id, "ssaai", name.c_str(), other_name.c_str(), &points,
                                                  &other_points, count);
    }

    ae::ARScriptVM vm;
    // Stays -1 until the constructor has taken the reference.
    int handler_id = -1;
    // Empty until EngineScene makes a world; get_current_physics_world hands out whatever is
    // stored here.
    std::shared_ptr<ae::ARPhysicsWorld> world;

private:
    ae::ComponentTraitsTable _traits;
};

// Turns auto-fit off and gives box_length explicitly as full edge lengths. The bare scene's
// btBoxShape takes half extents, so 60, 1, 60 here matches 30, 0.5, 30 there.
ae::MapData box_settings(const char* type, const ae::ARVec3& edges) {
    ae::MapData settings;
    settings.put_string("physics_type", type);
    settings.put_string("shape_type", "box");
    settings.put_int("enable_auto_fit", 0);
    settings.put_vec3("box_length", edges);
    return settings;
}

// 200 boxes settled on the ground through the engine's world.
struct EngineScene {
    // Installs the host before the world or any component is made, keeping the previous host so
    // the destructor can restore it.
    explicit EngineScene(BenchHost& host, bool report) : _previous(ae::get_world_host()) {
        ae::set_world_host(&host);
        host.world = std::make_shared<ae::ARPhysicsWorld>();
        host.world->set_gravity(0.0f, -9.8f, 0.0f);
        host.world->init();
        add(host, "ground", glm::vec3(0.0f, -0.5f, 0.0f), box_settings("static", ae::ARVec3(60, 1, 60)));
        for (int i = 0; i < kBoxes; ++i) {
            ae::PhysicsComponent* box =
                add(host, "box" + std::to_string(i), box_position(i), box_settings("dynamic", ae::ARVec3(1, 1, 1)));
            // Only the reports bench passes report = true, so only there does every box carry the
            // Lua handler.
            if (report) box->get_body()->set_collision_handler(host.handler_id);
            boxes.push_back(box);
        }
        // Sixty steps of 16.67 ms, about one second, let the boxes come to rest before any timing
        // starts.
        for (int frame = 0; frame < 60; ++frame) host.world->step_simulation(kFrameMs);
    }
    ~EngineScene() {
        // The entities are destroyed while this host is still installed, and only after that does
        // the previous host come back.
        entities.clear();
        ae::set_world_host(_previous);
    }
    // The host parameter is unused. The entity is placed by its world matrix before the physics
    // component is added, configured and updated once.
    ae::PhysicsComponent* add(BenchHost&, const std::string& name, const glm::vec3& at, const ae::MapData& settings) {
        entities.push_back(std::make_unique<ae::Entity>(name));
        entities.back()->set_world_matrix(glm::translate(glm::mat4(1.0f), at));
        auto* component = static_cast<ae::PhysicsComponent*>(entities.back()->add_component(ae::COMPONENT_PHYSICS));
        component->configure(settings, -1);
        component->update(0.0f);
        return component;
    }

    std::vector<std::unique_ptr<ae::Entity>> entities;
    // Holds only the 200 boxes, not the ground, and is read only while the scene is alive.
    std::vector<ae::PhysicsComponent*> boxes;
    ae::WorldHost* _previous;
};

// The same scene in bare Bullet.
struct BareScene {
    // Members are initialised in declaration order. configuration comes before dispatcher, and the
    // dispatcher, broadphase and solver all come before world, so each constructor receives
    // objects that already exist.
    BareScene()
        : dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration),
          ground(btVector3(30, 0.5f, 30)),
          box(btVector3(0.5f, 0.5f, 0.5f)) {
        world.setGravity(btVector3(0, -9.8f, 0));
        add(0.0f, &ground, btVector3(0, -0.5f, 0));
        for (int i = 0; i < kBoxes; ++i) {
            const glm::vec3 p = box_position(i);
            bodies.push_back(add(1.0f, &box, btVector3(p.x, p.y, p.z)));
        }
        // Settles the scene over sixty steps of 1/60 s, each run as one fixed substep of the same
        // length.
        for (int frame = 0; frame < 60; ++frame) world.stepSimulation(1.0f / 60.0f, 4, 0.016666668f);
    }
    ~BareScene() {
        // Walks the collision objects from the end so that each removal leaves the indices still
        // to be visited unchanged. The shapes are members and are not deleted here.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btRigidBody* body = btRigidBody::upcast(world.getCollisionObjectArray()[i]);
            world.removeRigidBody(body);
            delete body->getMotionState();
            delete body;
        }
    }
    btRigidBody* add(float mass, btCollisionShape* shape, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        // The mass-0 ground keeps zero inertia, which makes it static.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto* body = new btRigidBody(mass, new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at)),
                                     shape, inertia);
        // As the engine's dynamic bodies: never put to sleep.
        if (mass > 0) body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        return body;
    }

    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world;
    btBoxShape ground;
    btBoxShape box;
    // The box bodies in creation order, without the ground; the contact loop walks these.
    std::vector<btRigidBody*> bodies;
};

// Runs work the given number of times and returns the wall seconds. Passing state.iterations()
// makes the bare loop run exactly as often as the timed engine loop.
template <class Work>
double seconds_for(benchmark::IterationCount iterations, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount n = 0; n < iterations; ++n) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StepTwoHundredBoxes(benchmark::State& state) {
    BenchHost host;
    double engine_seconds = 0;
    {
        EngineScene scene(host, false);
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) host.world->step_simulation(kFrameMs);
        engine_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    BareScene bare;
    const double bare_seconds = seconds_for(
        state.iterations(), [&] { bare.world.stepSimulation(static_cast<float>(kFrameMs * 0.001), 4, 0.016666668f); });
    // If the bare time is zero, the ratio is reported as 0 instead of dividing by it.
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? engine_seconds / bare_seconds : 0;
}
BENCHMARK(BM_StepTwoHundredBoxes)->Unit(benchmark::kMicrosecond);

// Adds up the y of both world points of each contact so the bare query leaves a result behind.
// Bullet does not use the returned 0.
struct SumPoints : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        sum += point.m_positionWorldOnA.y() + point.m_positionWorldOnB.y();
        return 0;
    }
    float sum = 0;
};

void BM_ReportTwoHundredRestingBoxes(benchmark::State& state) {
    BenchHost host;
    double engine_seconds = 0;
    {
        EngineScene scene(host, true);
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // Each box reports its own contacts, and these reach on_contact through
            // invoke_collision_handler.
            for (ae::PhysicsComponent* box : scene.boxes) box->get_body()->report_contacts();
        }
        engine_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    BareScene bare;
    SumPoints sum;
    const double bare_seconds = seconds_for(state.iterations(), [&] {
        // sum is never reset, so it grows across all iterations; DoNotOptimize below keeps it
        // live.
        for (btRigidBody* body : bare.bodies) bare.world.contactTest(body, sum);
    });
    benchmark::DoNotOptimize(sum.sum);
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? engine_seconds / bare_seconds : 0;
}
BENCHMARK(BM_ReportTwoHundredRestingBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
