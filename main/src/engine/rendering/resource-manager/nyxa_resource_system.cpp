#include "engine/rendering/resource-manager/nyxa_resource_system.h"

#include <atomic>

namespace ae {

namespace {

uint16_t find_in(const std::unordered_map<std::string, uint16_t>& table, const std::string& name) {
    auto found = table.find(name);
    return found == table.end() ? NyxaResourceSystem::kInvalidHandle : found->second;
}

std::atomic<NyxaResourceSystem*> s_instance{nullptr};

}  // namespace

NyxaResourceSystem::NyxaResourceSystem() : TExeNode(SystemType::Resource) { s_instance.store(this); }

NyxaResourceSystem::~NyxaResourceSystem() {
    NyxaResourceSystem* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

NyxaResourceSystem* NyxaResourceSystem::get_instance() { return s_instance.load(); }

void NyxaResourceSystem::add_texture(const std::string& name, uint16_t handle) { _textures[name] = handle; }

uint16_t NyxaResourceSystem::find_texture(const std::string& name) const { return find_in(_textures, name); }

void NyxaResourceSystem::add_shared_texture(const std::string& name, uint16_t handle) {
    std::lock_guard<std::mutex> lock(_shared_mutex);
    _shared_textures[name] = handle;
}

uint16_t NyxaResourceSystem::find_shared_texture(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_shared_mutex);
    return find_in(_shared_textures, name);
}

void NyxaResourceSystem::load_shader_database(const std::string& name) {
    std::lock_guard<std::mutex> lock(_databases_mutex);
    _shader_databases.insert(name);
}

bool NyxaResourceSystem::is_shader_database_loaded(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_databases_mutex);
    return _shader_databases.count(name) != 0;
}

void NyxaResourceSystem::reset_cache() {
    _textures.clear();
    {
        std::lock_guard<std::mutex> lock(_shared_mutex);
        _shared_textures.clear();
    }
    std::lock_guard<std::mutex> lock(_databases_mutex);
    _shader_databases.erase("UserCustomShaderDB");
}

}  // namespace ae
