// A 32 x 32 cloth hanging from two pinned corners, pushed by a node force on every row, stepped
// through the engine (pre-step node forces, the pinning solver, the post-step fill of the render
// handler) against the same soft body, anchors and forces in a bare Bullet world with Bullet's own
// soft-body solver, stepped with the same time steps. Reported as a ratio of the two times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/fake_models.h"

namespace {

constexpr int kSide = 32;
constexpr float kSpacing = 0.05f;
constexpr float kFrameMs = 16.67f;
const btVector3 kPush(0.5f, 0.0f, 0.2f);

// The engine's cloth: a stand-in glTF rig whose joints make the soft body, two top corners pinned
// to a static bar, one pushed node a row.
struct EngineCloth {
    EngineCloth() : previous(ae::get_world_host()) {
        ae::set_world_host(&host);
        ae::test::install_fake_models(host);
        host.world = std::make_shared<ae::ARPhysicsWorld>();
        host.world->set_gravity(0.0f, -9.8f, 0.0f);
        host.world->init();
        entities.push_back(std::make_unique<ae::Entity>("bar"));
        ae::Entity* bar = entities.back().get();
        bar->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)));
        auto* bar_physics = static_cast<ae::PhysicsComponent*>(bar->add_component(ae::COMPONENT_PHYSICS));
        bar_physics->configure(ae::test::box_settings("static", ae::ARVec3(2, 0.1f, 0.1f)), -1);
        bar_physics->update(0.0f);
        ae::Entity* cloth = ae::test::add_soft_skeleton(entities, "areal_skeleton", kSide * kSide, kSide,
                                                        glm::vec3(-0.8f, 2, 0), kSpacing);
        body = static_cast<ae::PhysicsComponent*>(cloth->find_component(ae::COMPONENT_PHYSICS))->get_body();
        for (int corner : {0, kSide - 1}) {
            const btVector3 at = body->get_soft_body()->m_nodes[corner].m_x - btVector3(0, 2, 0);
            body->append_anchor(corner, bar_physics->get_body(), ae::ARVec3(at.x(), at.y(), at.z()), true, true, 1.0f);
        }
        for (int row = 0; row < kSide; ++row) {
            body->set_property_int("softbody_attribute/current_node_index", row * kSide + kSide / 2);
            body->set_property_vec3("softnode_attribute/force", ae::ARVec3(kPush.x(), kPush.y(), kPush.z()));
        }
    }
    ~EngineCloth() {
        entities.clear();
        host.world.reset();
        ae::set_world_host(previous);
    }

    ae::test::PhysicsTestHost host;
    ae::WorldHost* previous;
    std::vector<std::unique_ptr<ae::Entity>> entities;
    ae::ARPhysicsBody* body = nullptr;
};

// The same soft body copied node for node and link for link into a bare world.
struct BareCloth {
    explicit BareCloth(const btSoftBody& model)
        : dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration),
          bar_shape(btVector3(1, 0.05f, 0.05f)),
          bar(0.0f, nullptr, &bar_shape) {
        world.setGravity(btVector3(0, -9.8f, 0));
        btSoftBodyWorldInfo& info = world.getWorldInfo();
        info.m_gravity = btVector3(0, -9.8f, 0);
        info.m_broadphase = &broadphase;
        info.m_dispatcher = &dispatcher;
        info.m_sparsesdf.Initialize();
        bar.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 2, 0)));
        world.addRigidBody(&bar);
        std::vector<btVector3> positions;
        std::vector<btScalar> masses(model.m_nodes.size(), 1.0f);
        for (int i = 0; i < model.m_nodes.size(); ++i) positions.push_back(model.m_nodes[i].m_x);
        soft = new btSoftBody(&info, model.m_nodes.size(), positions.data(), masses.data());
        auto index = [&model](const btSoftBody::Node* n) { return static_cast<int>(n - &model.m_nodes[0]); };
        for (int i = 0; i < model.m_links.size(); ++i) {
            soft->appendLink(index(model.m_links[i].m_n[0]), index(model.m_links[i].m_n[1]));
        }
        for (int i = 0; i < model.m_faces.size(); ++i) {
            const btSoftBody::Face& f = model.m_faces[i];
            soft->appendFace(index(f.m_n[0]), index(f.m_n[1]), index(f.m_n[2]));
        }
        for (int corner : {0, kSide - 1}) {
            soft->appendAnchor(corner, &bar, soft->m_nodes[corner].m_x - btVector3(0, 2, 0), true, 1.0f);
        }
        world.addSoftBody(soft);
    }
    ~BareCloth() {
        world.removeSoftBody(soft);
        delete soft;
        world.removeRigidBody(&bar);
    }
    void step() {
        for (int row = 0; row < kSide; ++row) soft->m_nodes[row * kSide + kSide / 2].m_f = kPush;
        world.stepSimulation(static_cast<float>(kFrameMs * 0.001), 4, 0.016666668f);
    }

    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world;
    btBoxShape bar_shape;
    btRigidBody bar;
    btSoftBody* soft = nullptr;
};

void BM_StepPinnedCloth32(benchmark::State& state) {
    EngineCloth engine;
    BareCloth bare(*engine.body->get_soft_body());
    double engine_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.host.world->step_simulation(kFrameMs);
        engine_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount n = 0; n < state.iterations(); ++n) bare.step();
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? engine_seconds / bare_seconds : 0;
}
BENCHMARK(BM_StepPinnedCloth32)->Unit(benchmark::kMicrosecond);

}  // namespace
