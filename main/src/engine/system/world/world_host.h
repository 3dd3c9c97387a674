// What the world needs from the engine that runs it: the component factories, the render queue,
// the screen size, the current scene and the script VM. The world sits below the application
// runtime, so the runtime hands these down through this interface instead of being included; a
// world used with no host installed (a scene made before the engine starts, a test) sees no
// engine: no factories, no queue, a 0 x 0 screen and no script VM.
#pragma once

#include <memory>
#include <string>

#include "engine/rendering/pod/model_cache.h"
#include "engine/system/world/component_traits_table.h"

namespace capnp {
class MallocMessageBuilder;
}

namespace ae {

class ARPhysicsWorld;
class ArrayData;
class LuaHandler;
class RenderQueue;
class Scene;

class WorldHost {
public:
    virtual ~WorldHost() = default;
    // Null while no engine runs: components cannot be made then.
    virtual ComponentTraitsTable get_component_traits() = 0;
    // Null while no engine runs.
    virtual RenderQueue* get_render_queue() = 0;
    virtual int get_screen_width() = 0;
    virtual int get_screen_height() = 0;
    // The scene the current application shows, or null.
    virtual Scene* get_current_scene() = 0;
    // Calls the script function `function_id` with one integer; nothing without a script VM.
    virtual void invoke_script_function(int function_id, int argument) = 0;

    // The engine's render-settings message (its root the setting-manager record); null while no
    // engine runs.
    virtual capnp::MallocMessageBuilder* get_render_settings() { return nullptr; }
    // The engine's back-face culling switch, which mesh draws follow.
    virtual bool get_cull_face() { return false; }
    // The physics world of the current scene, or empty.
    virtual std::shared_ptr<ARPhysicsWorld> get_current_physics_world() { return nullptr; }
    // Kept functions (those a script handed to native code), called with the script handler's
    // typed arguments; nothing without a script VM. With one integer:
    virtual void invoke_kept_function(int function_id, int argument) {}
    // A collision report: both body names, both point lists ("vec3") and the point count.
    virtual void invoke_collision_handler(int function_id, const std::string& name, const std::string& other_name,
                                          const ArrayData& points, const ArrayData& other_points, int count) {}
    // The engine's cache of models read by path; null while no engine runs.
    virtual PodModelCache* get_pod_model_cache() { return nullptr; }
    // Gesture handling: a script handle (an entity's handler table) and a kept function (a node's
    // interaction handler), each called with no arguments; nothing without a script VM.
    virtual void call_script_handle(int function_id) {}
    virtual void call_kept_function(int function_id) {}
    // Asks the current application to place its current scene again (a double click).
    virtual void relocate_current_scene() {}
    // The case's script VM for calls with typed arguments (touch events, widget states); null
    // without one.
    virtual LuaHandler* get_lua_handler() { return nullptr; }
};

// The installed host, or null. Installing replaces the previous one; null removes it. The caller
// keeps ownership and must remove the host before it dies.
WorldHost* get_world_host();
void set_world_host(WorldHost* host);

// Conveniences over the installed host that answer "nothing" without one.
ComponentTraitsTable world_component_traits();
RenderQueue* world_render_queue();
int world_screen_width();
int world_screen_height();
Scene* world_current_scene();
std::shared_ptr<ARPhysicsWorld> world_current_physics_world();
PodModelCache* world_pod_model_cache();
LuaHandler* world_lua_handler();

}  // namespace ae
