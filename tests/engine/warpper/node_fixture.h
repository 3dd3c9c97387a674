// A script scene made current on the world's test host, with a root entity to hang entities
// under and an owner node that asks for their nodes, as the scene does for scripts. Members go in
// the reverse of their order here: nodes first, then the scene with its entities, then the host.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/ar_physics_world.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"

namespace ae::test {

class NodeTestHost : public WorldTestHost {
public:
    std::shared_ptr<ARPhysicsWorld> get_current_physics_world() override { return world; }
    std::shared_ptr<ARPhysicsWorld> world;
};

// The scene's root entity; one is made when the scene has none (no running engine made it).
inline Entity* ensure_root(Scene& scene) {
    if (Entity* root = scene.get_root_entity()) return root;
    auto* root = new Entity("root");
    scene.add_entity(root);
    return root;
}

class NodeTest : public ::testing::Test {
protected:
    NodeTest() {
        host.scene = &scene;
        root = ensure_root(scene);
    }

    // A new entity under `parent` (the root when none is given).
    Entity* add(const char* name, Entity* parent = nullptr) {
        auto* entity = new Entity(name);
        (parent ? parent : root)->ensure_binding()->add_child(entity);
        return entity;
    }
    ARNode* node(Entity* entity) { return owner.node_for_entity(entity); }

    NodeTestHost host;
    HostInstall install{&host};
    ARScene scene;
    Entity* root = nullptr;
    ARNode owner;
};

}  // namespace ae::test
