#include "engine/rendering/render/nyxa_engine.h"

#include <atomic>

#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {
std::atomic<NyxaEngine*> s_instance{nullptr};
}

NyxaEngine::NyxaEngine(int width, int height, void*, void*, uint64_t) : _width(width), _height(height) {
    s_instance.store(this);
}

NyxaEngine::~NyxaEngine() {
    NyxaEngine* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

NyxaEngine* NyxaEngine::get_instance() { return s_instance.load(); }

bool main_shader_db_loaded() { return NyxaResourceSystem::get_instance()->is_shader_database_loaded("MainShaderDB"); }

}  // namespace ae
