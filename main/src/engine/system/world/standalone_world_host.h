// A host for the world used outside a running engine (tools, benchmarks, fuzzing): real component
// factories and a render queue, a fixed screen, the current scene and physics world its user sets
// (none at first) and no script VM.
#pragma once

#include <memory>
#include <utility>

#include "engine/rendering/render/render_queue.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/world_host.h"

namespace ae {

class StandaloneWorldHost final : public WorldHost {
public:
    StandaloneWorldHost() : _traits(create_component_traits_table()) {}
    ~StandaloneWorldHost() override { destroy_component_traits_table(_traits); }
    StandaloneWorldHost(const StandaloneWorldHost&) = delete;
    StandaloneWorldHost& operator=(const StandaloneWorldHost&) = delete;

    ComponentTraitsTable get_component_traits() override { return _traits; }
    RenderQueue* get_render_queue() override { return &_queue; }
    int get_screen_width() override { return 720; }
    int get_screen_height() override { return 1280; }
    Scene* get_current_scene() override { return _scene; }
    void set_current_scene(Scene* scene) { _scene = scene; }
    void invoke_script_function(int, int) override {}
    std::shared_ptr<ARPhysicsWorld> get_current_physics_world() override { return _physics_world; }
    void set_current_physics_world(std::shared_ptr<ARPhysicsWorld> world) { _physics_world = std::move(world); }

private:
    ComponentTraitsTable _traits;
    RenderQueue _queue;
    Scene* _scene = nullptr;
    std::shared_ptr<ARPhysicsWorld> _physics_world;
};

}  // namespace ae
