/*
 * Keeps the installed host in one atomic pointer and offers calls that forward to it. Each
 * convenience loads the pointer once, so the null check and the call use the same host, and
 * answers null, 0 or an empty pointer when none is installed.
 */
#include "engine/system/world/world_host.h"

#include <atomic>

namespace ae {

namespace {
// Installed by the runtime on its thread, read by the render and IO threads.
std::atomic<WorldHost*> s_host{nullptr};
}  // namespace

WorldHost* get_world_host() { return s_host.load(std::memory_order_acquire); }
// Release pairs with the acquire load, so a thread that sees the host also sees what was written
// before it was installed.
void set_world_host(WorldHost* host) { s_host.store(host, std::memory_order_release); }

ComponentTraitsTable world_component_traits() {
    WorldHost* host = get_world_host();
    return host ? host->get_component_traits() : nullptr;
}

RenderQueue* world_render_queue() {
    WorldHost* host = get_world_host();
    return host ? host->get_render_queue() : nullptr;
}

int world_screen_width() {
    WorldHost* host = get_world_host();
    return host ? host->get_screen_width() : 0;
}

int world_screen_height() {
    WorldHost* host = get_world_host();
    return host ? host->get_screen_height() : 0;
}

Scene* world_current_scene() {
    WorldHost* host = get_world_host();
    return host ? host->get_current_scene() : nullptr;
}

std::shared_ptr<ARPhysicsWorld> world_current_physics_world() {
    WorldHost* host = get_world_host();
    // Without a host this is an empty shared pointer.
    return host ? host->get_current_physics_world() : nullptr;
}

PodModelCache* world_pod_model_cache() {
    WorldHost* host = get_world_host();
    return host ? host->get_pod_model_cache() : nullptr;
}

LuaHandler* world_lua_handler() {
    WorldHost* host = get_world_host();
    return host ? host->get_lua_handler() : nullptr;
}

}  // namespace ae
