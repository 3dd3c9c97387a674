#include "engine/rendering/render/nyxa_render_system.h"

#include <GLES3/gl3.h>

#include <atomic>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/context/context_dispatcher.h"
#include "engine/log/log.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {
std::atomic<NyxaRenderSystem*> s_instance{nullptr};
const HashedName k_database_names[2] = {"MainShaderDB", "UserCustomShaderDB"};
}  // namespace

NyxaRenderSystem::NyxaRenderSystem() : TExeNode(SystemType::Render) { s_instance.store(this); }

NyxaRenderSystem::~NyxaRenderSystem() {
    NyxaRenderSystem* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

NyxaRenderSystem* NyxaRenderSystem::get_instance() { return s_instance.load(); }

void NyxaRenderSystem::init() {
    on_init();
    SystemNode::init();
}

void NyxaRenderSystem::on_init() {
    const EngineInitRecord& record = NyxaEngine::get_init_record();
    _width = record.width;
    _height = record.height;
    const int msaa = AREngineConfigs::get_instance()->get_config_int(CFG_GLOBAL_MSAA);
    _device_ready = gfx::init(uint32_t(std::max(_width, 0)), uint32_t(std::max(_height, 0)), uint32_t(msaa));
    if (!_device_ready) {
        // The layer logged why; the databases are not loaded, so no 3D frame runs.
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "3D rendering is off: the render device could not be set up\n");
        return;
    }
    NyxaRenderSystem* self = this;
    ContextDispatcher::get_instance()->run_async([self] { load_databases(self); }, Block<void()>([] {}), CONTEXT_IO);
    glBindVertexArray(0);
}

void NyxaRenderSystem::load_databases(NyxaRenderSystem* expected) {
    // The engine's teardown holds the frame lock, so the system cannot go while the job runs.
    std::lock_guard<std::recursive_mutex> frame_lock(gfx::frame_mutex());
    if (get_instance() != expected) return;
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    if (!resources) return;
    // The case's own database starts empty; the scene loader fills it.
    for (int slot = 0; slot < 2; ++slot) {
        expected->store_database(slot, resources->get_database(nullptr, k_database_names[slot], slot == 1));
    }
    gfx::flush_without_submit();
}

void NyxaRenderSystem::store_database(int slot, ShaderDatabaseRef database) {
    std::lock_guard<std::mutex> lock(_databases_mutex);
    _databases[slot] = std::move(database);
}

ShaderDatabaseRef NyxaRenderSystem::get_shader_database(int slot) const {
    std::lock_guard<std::mutex> lock(_databases_mutex);
    return _databases[((slot % 2) + 2) % 2];
}

void NyxaRenderSystem::update() {
    if (_device_ready) gfx::frame();
    // What the layer's frame may have changed, back to what the engine's other renderers assume.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisable(GL_CULL_FACE);
    for (GLuint unit = 0; unit < 8; ++unit) glBindSampler(unit, 0);
    glBindVertexArray(0);
    SystemNode::update();
}

void NyxaRenderSystem::shutdown() {
    SystemNode::shutdown();  // the resource system first
    store_database(0, nullptr);
}

}  // namespace ae
