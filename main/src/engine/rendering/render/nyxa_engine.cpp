#include "engine/rendering/render/nyxa_engine.h"

#include <atomic>

#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_render_system.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {
std::atomic<NyxaEngine*> s_instance{nullptr};
EngineInitRecord s_init_record;
}  // namespace

NyxaEngine::NyxaEngine(int width, int height, void* native_window, void* native_display, uint64_t extra) {
    s_instance.store(this);
    s_init_record = EngineInitRecord{width, height, native_window, native_display, extra};
    // Each links itself into the chain by its type.
    new NyxaRenderSystem();
    new NyxaResourceSystem();
    SystemNode::head()->init();
}

NyxaEngine::~NyxaEngine() {
    {
        // An IO-thread flush must not find the layer half torn down.
        std::lock_guard<std::recursive_mutex> frame_lock(gfx::frame_mutex());
        SystemNode::head()->shutdown();
        SystemNode* render = SystemNode::head().release();
        delete render;  // and the chain behind it
        delete NyxaResourceSystem::get_instance();  // only when it was not in the chain
        gfx::shutdown();
    }
    NyxaEngine* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

NyxaEngine* NyxaEngine::get_instance() { return s_instance.load(); }

const EngineInitRecord& NyxaEngine::get_init_record() { return s_init_record; }

SystemNode* NyxaEngine::get_chain_head() { return SystemNode::head().get(); }

void NyxaEngine::update() {
    ++_frame_count;
    if (SystemNode* head = SystemNode::head().get()) head->update();
}

void NyxaEngine::flush_without_submit() {
    ++_flush_count;
    gfx::flush_without_submit();
}

bool main_shader_db_loaded() {
    NyxaRenderSystem* render = NyxaRenderSystem::get_instance();
    if (!render || !render->is_device_ready()) return false;
    ShaderDatabaseRef main = render->get_shader_database(0);
    return main && main->has_programs();
}

}  // namespace ae
