/*
 * AREngine owns a NyxaEngine root and an AREngineContext that bundles the window, world, render
 * queue, scene renderer, model cache, component-traits table and render-settings message. init
 * sets the ResourceManager paths and then runs setup, which builds both the root and the context.
 * init_with_world_file builds only a context and leaves the root null. update runs one frame: it
 * sizes the queue, runs the current scene's steps when time has passed, and renders under the
 * frame mutex. reset empties state but keeps the context, while destroy drops everything; the
 * accessors return null whenever no context exists.
 */
#include "engine/base/application/ar_engine.h"

#include <GLES3/gl3.h>

#include <capnp/message.h>


#include "engine/base/application/application.h"
#include "engine/base/application/call_if_set.h"
#include "engine/base/application/frame_step.h"
#include "engine/base/application/scene_side.h"
#include "engine/base/utils/data_buffer.h"
#include "engine/base/utils/file_utils.h"
#include "engine/log/log.h"
#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/cached_texture_ids.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/preview_size.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_settings_message.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/ar_world.h"
#include "engine/system/world/component_traits.h"
#include "engine/system/world/window.h"
#include "engine/system/world/world_scene.h"

namespace ae {

// The renderer keeps the size: its blend modes read it every draw.
void set_engine_preview_size(int width, int height) { set_preview_size(width, height); }
int get_engine_preview_width() { return get_preview_width(); }
int get_engine_preview_height() { return get_preview_height(); }

// The scene renderer takes the preview size that is in force when the context is made, so the size
// has to be set before setup or init_with_world_file runs.
AREngineContext::AREngineContext()
    : window(std::make_unique<Window>()),
      world(std::make_unique<ARWorld>()),
      render_queue(std::make_unique<RenderQueue>()),
      scene_renderer(std::make_unique<SceneRenderer>(RenderSystem::get_instance(), get_engine_preview_width(),
                                                     get_engine_preview_height())),
      component_traits(create_component_traits_table()),
      render_settings(make_render_settings_message()) {
    model_cache.max_load_factor(1.0f);
}

AREngineContext::~AREngineContext() {
    render_settings.reset();
    // component_traits is a plain pointer from create_component_traits_table, so only this call
    // frees it. It runs after the render-settings message is released and before the cache,
    // renderer, queue, world and window.
    destroy_component_traits_table(component_traits);
    model_cache.clear();
    scene_renderer.reset();
    render_queue.reset();
    world.reset();
    window.reset();
}

AREngine::AREngine() = default;
AREngine::~AREngine() = default;

// Shared by both init paths, these paths are set on the ResourceManager singleton and not on this
// engine.
void AREngine::_set_resource_paths(const std::string& base_path, const std::string& platform_name,
                                   const std::string& extra_path) {
    ResourceManager* resources = ResourceManager::get_instance();
    resources->set_base_path(base_path);
    resources->set_platform(platform_name);
    resources->set_extra_path(extra_path);
}

void AREngine::init(const std::string& base_path, const std::string& platform_name, const std::string& extra_path) {
    _set_resource_paths(base_path, platform_name, extra_path);
    setup();
}

void AREngine::init_with_world_file(const std::string& base_path, const std::string& platform_name,
                                    const std::string& extra_path, const std::string& world_file) {
    _set_resource_paths(base_path, platform_name, extra_path);
    // No setup runs on this path, so _root stays null and scene_renderer->init is never called. In
    // update, the root step is then skipped, while begin_frame, render_frame and end_frame still
    // run on this renderer.
    _context = std::make_unique<AREngineContext>();
    load_world_from_file(world_file);
}

// Calling setup again replaces any existing root and context, which drops the previous world,
// queue and model cache. g_model_load_cancelled is cleared first, before the new engine is built.
void AREngine::setup() {
    g_model_load_cancelled.store(false, std::memory_order_relaxed);
    _root = std::make_unique<NyxaEngine>(get_engine_preview_width(), get_engine_preview_height(), nullptr, nullptr, 0);
    _context = std::make_unique<AREngineContext>();
    _context->scene_renderer->init();
    RenderSystem::get_instance()->reset_offscreen_framebuffer();
}

void AREngine::update() {
    if (!_context) return;
    RenderQueue& queue = *_context->render_queue;
    queue.clear();
    queue.set_size(Application::get_screen_width(), Application::get_screen_height());
    // GL culling is global state, so it is set from _cull_face on every frame rather than only
    // when the flag changes.
    if (_cull_face) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    const uint32_t d = _context->window->delta_ms();
    ARScene* scene = get_current_ar_scene();
    // A zero delta skips all scene work for this frame. That check is also what satisfies
    // frame_step_from_delta's requirement that d is not 0.
    if (d != 0 && scene) {
        const SceneFrameSteps& steps = scene_side().frame;
        // Pending removals are flushed before the world scene is fetched. If the world_scene step
        // is unset or returns null, the flush is the only scene step this frame.
        call_if_set(steps.flush_pending_removals, scene);
        if (WorldScene* world_scene = steps.world_scene ? steps.world_scene(scene) : nullptr) {
            // For example, d = 33 gives a float rate just above 1/33, which truncates back to 32
            // for the script update. step_physics, by contrast, receives the raw 33.0f, so script
            // and physics milliseconds can differ by one.
            const FrameStep step = frame_step_from_delta(d);
            call_if_set(steps.update, scene, step.milliseconds);
            world_scene->pass_update(step.rate);
            call_if_set(steps.step_physics, scene, static_cast<float>(d));
            call_if_set(steps.draw_physics_debug, scene);
            world_scene->pass_render(step.rate);
            world_scene->pass_late(step.rate);
            call_if_set(steps.late_update, scene);
        }
    }
    SceneRenderer& renderer = *_context->scene_renderer;
    renderer.begin_frame();
    // begin_frame and end_frame always run, but recording and the root update wait until the main
    // shader database is loaded. Because the mutex is recursive, code on this thread that takes it
    // again inside render_frame does not block.
    if (main_shader_db_loaded()) {
        // The IO thread's flush must not fall between the frame's recording and its end.
        std::lock_guard<std::recursive_mutex> frame_lock(gfx::frame_mutex());
        renderer.render_frame(queue);
        if (_root) _root->update();
    }
    renderer.end_frame();
    _context->window->record_frame();
    _context->window->on_frame_end();
}

// The render targets, resource system and resource manager are released even when no context
// exists. _cull_face returns to false, so the next update disables culling.
void AREngine::reset() {
    if (_context) _context->window->reset_timing();
    SharedRenderTargets* targets = get_shared_render_targets();
    release_render_targets(*targets);
    _cull_face = false;
    if (NyxaResourceSystem* resources = NyxaResourceSystem::get_instance()) resources->reset_resources();
    if (_context) {
        _context->render_queue->clear();
        _context->scene_renderer->reset();
        clear_pod_model_cache(_context->model_cache);
    }
    // This runs last, after the queue, renderer and model cache have been cleared.
    ResourceManager::get_instance()->release_unused();
}

// Once destroy finishes, both _context and _root are null. Every accessor then returns null, and
// update, pause and resume do nothing until init or setup runs again.
void AREngine::destroy() {
    reset();
    forget_cached_texture_ids();
    RenderSystem::destroy_instance();
    _context.reset();
    _root.reset();
}

void AREngine::pause() {
    if (_context) _context->window->pause();
}

void AREngine::resume() {
    if (_context) _context->window->resume();
}

void AREngine::clear_render_target() {
    glViewport(0, 0, Application::get_screen_width(), Application::get_screen_height());
    clear_engine_framebuffer();
    if (_context) _context->scene_renderer->clear_gl_target(*_context->render_queue);
}

void AREngine::flush() {
    if (_root) _root->flush_without_submit();
}

// Each of these accessors returns null while no context exists, for example after destroy or
// before init.
RenderQueue* AREngine::get_render_queue() const { return _context ? _context->render_queue.get() : nullptr; }
SceneRenderer* AREngine::get_renderer() const { return _context ? _context->scene_renderer.get() : nullptr; }
PodModelCache* AREngine::get_pod_model_cache() const { return _context ? &_context->model_cache : nullptr; }
ComponentTraitsBase** AREngine::get_component_traits() const {
    return _context ? _context->component_traits : nullptr;
}
capnp::MallocMessageBuilder* AREngine::get_message_builder() const {
    return _context ? _context->render_settings.get() : nullptr;
}
ARWorld* AREngine::get_world() const { return _context ? _context->world.get() : nullptr; }

// The previous world is destroyed as soon as the new one is assigned.
ARWorld* AREngine::new_world(const std::string& name) {
    if (!_context) return nullptr;
    _context->world = std::make_unique<ARWorld>();
    _context->world->set_name(name);
    return _context->world.get();
}

void AREngine::release_world() {
    if (_context) _context->world.reset();
}

ARWorld* AREngine::load_world_from_file(const std::string& path) {
    if (!_context) return nullptr;
    // A path with no '/' is not read at all. For example, "scene.json" returns the current world
    // unchanged, while "./scene.json" is loaded.
    if (path.find_last_of('/') == std::string::npos) return _context->world.get();
    if (!file_exists(path)) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "world file %s cannot be read\n", path.c_str());
        return _context->world.get();
    }
    std::string text;
    if (!read_file_up_to(path.c_str(), k_world_max_file_bytes, text)) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "world file %s is not read: larger than %zu bytes or unreadable\n",
               path.c_str(), k_world_max_file_bytes);
        return _context->world.get();
    }
    DataBuffer bytes;
    // The cast to uint32_t is bounded by k_world_max_file_bytes, which read_file_up_to has already
    // enforced.
    bytes.assign(text.data(), static_cast<uint32_t>(text.size()));
    // A file that does not load leaves the world the engine had.
    auto world = std::make_unique<ARWorld>();
    // If load fails, the new world is discarded without any log here, and the caller gets the old
    // world back.
    if (world->load(bytes, true)) _context->world = std::move(world);
    return _context->world.get();
}

}  // namespace ae
