// The world's render components with the 3D engine running: the test host installed over an
// engine whose shader databases are loaded, so materials keep their uniforms and meshes and
// targets get device objects. Entities are made here and dropped on the render worker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/render/engine_fixture.h"
#include "engine/system/world/entity.h"
#include "world_test_host.h"

namespace ae::test {

class WorldRenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _previous = get_world_host();
        set_world_host(&host);
    }
    void TearDown() override {
        on_gl([&] {
            host.queue.clear();
            entities.clear();
        });
        set_world_host(_previous);
        EngineTest::TearDown();
    }
    Entity* make_entity(const std::string& name) {
        entities.push_back(std::make_unique<Entity>(name));
        return entities.back().get();
    }

    WorldTestHost host;
    std::vector<std::unique_ptr<Entity>> entities;

private:
    WorldHost* _previous = nullptr;
};

}  // namespace ae::test
