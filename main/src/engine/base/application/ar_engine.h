// The holder of the 3D engine: the backend root and the engine context with the window, the world,
// the render queue, the scene renderer, the model cache, the component-traits table and the
// render-settings message. The
// application controller drives it only through its engine callbacks; the rest of the 3D code
// reaches it through get_ar_engine.
#pragma once

#include <memory>
#include <string>

#include "engine/rendering/pod/model_cache.h"

namespace capnp {
class MallocMessageBuilder;
}

namespace ae {

class ARScene;
class ARWorld;
class ComponentTraitsBase;
class NyxaEngine;
class RenderQueue;
class SceneRenderer;
class Window;

struct AREngineContext {
    AREngineContext();
    // Members go in the reverse order of their making.
    ~AREngineContext();
    AREngineContext(const AREngineContext&) = delete;
    AREngineContext& operator=(const AREngineContext&) = delete;

    std::unique_ptr<Window> window;
    std::unique_ptr<ARWorld> world;
    std::unique_ptr<RenderQueue> render_queue;
    std::unique_ptr<SceneRenderer> scene_renderer;
    PodModelCache model_cache;
    ComponentTraitsBase** component_traits = nullptr;
    std::unique_ptr<capnp::MallocMessageBuilder> render_settings;
};

class AREngine {
public:
    AREngine();
    ~AREngine();
    AREngine(const AREngine&) = delete;
    AREngine& operator=(const AREngine&) = delete;

    // Resource folders, then setup.
    void init(const std::string& base_path, const std::string& platform_name, const std::string& extra_path);
    // Resource folders and a fresh engine context whose world is read from a world file.
    void init_with_world_file(const std::string& base_path, const std::string& platform_name,
                              const std::string& extra_path, const std::string& world_file);
    void setup();
    // One frame on the render thread.
    void update();
    // Back to the empty state between cases; the engine context stays, emptied.
    void reset();
    // reset, then everything torn down.
    void destroy();
    void pause();
    void resume();
    void clear_render_target();
    void flush();

    void set_cull_face(bool enabled) { _cull_face = enabled; }
    bool get_cull_face() const { return _cull_face; }

    AREngineContext* get_context() const { return _context.get(); }
    NyxaEngine* get_root() const { return _root.get(); }
    RenderQueue* get_render_queue() const;
    SceneRenderer* get_renderer() const;
    PodModelCache* get_pod_model_cache() const;
    ComponentTraitsBase** get_component_traits() const;
    // The render-settings message; its root is the setting-manager record.
    capnp::MallocMessageBuilder* get_message_builder() const;
    ARWorld* get_world() const;
    // Replaces the world by a new empty one of that name.
    ARWorld* new_world(const std::string& name);
    void release_world();
    // Replaces the world by one read from the file (as JSON). A name without any folder, or a
    // file that cannot be read, leaves the current world in place and returns it.
    ARWorld* load_world_from_file(const std::string& path);

private:
    static void _set_resource_paths(const std::string& base_path, const std::string& platform_name,
                                    const std::string& extra_path);

    std::unique_ptr<AREngineContext> _context;
    bool _cull_face = false;
    std::unique_ptr<NyxaEngine> _root;
};

// The controller's engine; null before the main application starts and after teardown.
AREngine* get_ar_engine();
// The current scene of the current application; null when there is none.
ARScene* get_current_ar_scene();

// The preview size the 3D engine is made with; the controller keeps them in step with its context.
void set_engine_preview_size(int width, int height);
int get_engine_preview_width();
int get_engine_preview_height();

}  // namespace ae
