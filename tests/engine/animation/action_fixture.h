// A current scene with named entities for actions to find, a clock the test steps by hand for
// start delays, and a record of completion callbacks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/animation/base_executor.h"
#include "engine/base/utils/clock.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_test_host.h"

namespace ae::test {

class ActionTest : public WorldTest {
protected:
    ActionTest() {
        s_now = 1000;
        set_wall_clock_source([] { return s_now; });
        host.scene = &scene;
    }
    ~ActionTest() override { set_wall_clock_source(nullptr); }

    Entity* add_entity(const std::string& name, const glm::vec3& position = glm::vec3(0.0f)) {
        auto* entity = new Entity(name);
        auto* transform = static_cast<TransformComponent*>(entity->add_component(COMPONENT_TRANSFORM));
        transform->position = position;
        scene.add_entity(entity);
        return entity;
    }
    // A callback that appends "<id>:<result>" to `completions`.
    BaseExecutor::CompletionCallback recorder() {
        return [this](unsigned int id, InsRunResult result) {
            completions.push_back(std::to_string(id) + ":" + std::to_string(int(result)));
        };
    }
    static void advance_clock(uint64_t ms) { s_now += ms; }

    Scene scene;
    std::vector<std::string> completions;

private:
    static inline uint64_t s_now = 0;
};

}  // namespace ae::test
