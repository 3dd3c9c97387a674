// What the world needs from the engine that runs it: the component factories, the render queue,
// the screen size, the current scene and the script VM. The world sits below the application
// runtime, so the runtime hands these down through this interface instead of being included; a
// world used with no host installed (a scene made before the engine starts, a test) sees no
// engine: no factories, no queue, a 0 x 0 screen and no script VM.
#pragma once

#include "engine/system/world/component_traits_table.h"

namespace ae {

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

}  // namespace ae
