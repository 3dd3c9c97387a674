// A stand-in for the running engine in the physics tests: real component factories, a physics
// world the test makes current, a render queue, and a record of the kept script functions physics
// calls. The
// fixture puts the previous host back after every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/physics/physics_component.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"

namespace ae::test {

struct CollisionCall {
    int function_id;
    std::string name;
    std::string other_name;
    std::vector<ARVec3> points;
    std::vector<ARVec3> other_points;
    int count;
};

inline void expect_vec3(const ARVec3& actual, const ARVec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline std::vector<ARVec3> vec3_items(const ArrayData& list) {
    std::vector<ARVec3> items;
    for (int i = 0; i < list.get_size(); ++i) items.push_back(list.get_vec3(i));
    return items;
}

class PhysicsTestHost : public WorldHost {
public:
    PhysicsTestHost() : _traits(create_component_traits_table()) {}
    ~PhysicsTestHost() override {
        for (auto& [type, traits] : _replaced) _traits[type] = traits;
        destroy_component_traits_table(_traits);
    }

    // Makes components of `type` with `traits` (not owned) until the host goes.
    void replace_traits(int type, ComponentTraitsBase* traits) {
        _replaced.emplace_back(type, _traits[type]);
        _traits[type] = traits;
    }

    ComponentTraitsTable get_component_traits() override { return _traits; }
    RenderQueue* get_render_queue() override { return &queue; }
    int get_screen_width() override { return 720; }
    int get_screen_height() override { return 1280; }
    Scene* get_current_scene() override { return nullptr; }
    PodModelCache* get_pod_model_cache() override { return &models; }
    void invoke_script_function(int, int) override {}
    std::shared_ptr<ARPhysicsWorld> get_current_physics_world() override { return world; }
    void invoke_kept_function(int function_id, int argument) override {
        kept_calls.emplace_back(function_id, argument);
    }
    void invoke_collision_handler(int function_id, const std::string& name, const std::string& other_name,
                                  const ArrayData& points, const ArrayData& other_points, int count) override {
        collisions.push_back({function_id, name, other_name, vec3_items(points), vec3_items(other_points), count});
    }

    std::shared_ptr<ARPhysicsWorld> world;
    RenderQueue queue;
    // Model files read by the real model components, as the engine keeps them for a case.
    PodModelCache models;
    std::vector<std::pair<int, int>> kept_calls;
    std::vector<CollisionCall> collisions;

private:
    ComponentTraitsTable _traits;
    std::vector<std::pair<int, ComponentTraitsBase*>> _replaced;
};

// Settings of a body sized explicitly (no auto fit).
inline MapData body_settings(const std::string& physics_type, const std::string& shape_type, float mass = 1.0f) {
    MapData settings;
    settings.put_string("physics_type", physics_type);
    settings.put_string("shape_type", shape_type);
    settings.put_float("mass", mass);
    settings.put_int("enable_auto_fit", 0);
    return settings;
}

inline MapData box_settings(const std::string& physics_type, const ARVec3& edges, float mass = 1.0f) {
    MapData settings = body_settings(physics_type, "box", mass);
    settings.put_vec3("box_length", edges);
    return settings;
}

// The physics world, the test's entities and the frames that step them, for fixtures with or without
// a running engine.
class PhysicsScene {
protected:
    PhysicsScene() : _previous(get_world_host()) { set_world_host(&host); }
    virtual ~PhysicsScene() {
        // Bodies first: their components leave the world's list as they go.
        entities.clear();
        host.world.reset();
        set_world_host(_previous);
    }

    ARPhysicsWorld& make_world(const ARVec3& gravity = ARVec3(0.0f, -9.8f, 0.0f)) {
        host.world = std::make_shared<ARPhysicsWorld>();
        host.world->set_gravity(gravity.x, gravity.y, gravity.z);
        host.world->init();
        return *host.world;
    }

    // An entity at `position` with a physics component configured by `settings` and updated once,
    // as a script's create_physics_body does.
    Entity* add_body(const std::string& name, const glm::vec3& position, const MapData& settings, int callback = -1) {
        entities.push_back(std::make_unique<Entity>(name));
        Entity* entity = entities.back().get();
        entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position));
        auto* component = static_cast<PhysicsComponent*>(entity->add_component(COMPONENT_PHYSICS));
        component->configure(settings, callback);
        component->update(0.0f);
        return entity;
    }

    static PhysicsComponent* component_of(Entity* entity) {
        return static_cast<PhysicsComponent*>(entity->find_component(COMPONENT_PHYSICS));
    }
    static ARPhysicsBody* body_of(Entity* entity) { return component_of(entity)->get_body(); }

    // Frames as the engine runs them: the entity pass, then the step.
    void run_frames(int frames, float milliseconds = 16.67f) {
        for (int i = 0; i < frames; ++i) {
            for (auto& entity : entities) {
                for (BaseComponent* component : entity->get_components()) component->update(1.0f / milliseconds);
            }
            host.world->step_simulation(milliseconds);
        }
    }

    // The ground: a static box whose top face lies at y = 0.
    Entity* add_ground(float restitution = 0.0f) {
        MapData settings = box_settings("static", ARVec3(20.0f, 1.0f, 20.0f), 0.0f);
        settings.put_float("restitution", restitution);
        return add_body("ground", glm::vec3(0.0f, -0.5f, 0.0f), settings);
    }

    PhysicsTestHost host;
    std::vector<std::unique_ptr<Entity>> entities;

private:
    WorldHost* _previous;
};

class PhysicsTest : public ::testing::Test, public PhysicsScene {};

}  // namespace ae::test
