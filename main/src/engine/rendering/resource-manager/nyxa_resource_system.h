// The renderer's resource registry, second system of the engine's chain: textures by name, the
// textures other threads make (kept under a lock), and the loaded shader databases (loaded on the
// IO thread, read on the render thread). A texture is its 16-bit render-device handle.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/rendering/render/exe_node.h"

namespace ae {

class NyxaResourceSystem : public TExeNode<NyxaResourceSystem, SystemType> {
public:
    static constexpr uint16_t kInvalidHandle = 0xFFFF;

    // Links itself into the engine's chain, which deletes it.
    NyxaResourceSystem();
    ~NyxaResourceSystem() override;
    // Null when no engine holds one.
    static NyxaResourceSystem* get_instance();

    void add_texture(const std::string& name, uint16_t handle);
    uint16_t find_texture(const std::string& name) const;
    // Textures decoded on other threads are registered here.
    void add_shared_texture(const std::string& name, uint16_t handle);
    uint16_t find_shared_texture(const std::string& name) const;

    void load_shader_database(const std::string& name);
    bool is_shader_database_loaded(const std::string& name) const;

    // Between cases: both texture tables emptied and the case's own shader database unloaded;
    // the built-in one stays.
    void reset_cache();

private:
    std::unordered_map<std::string, uint16_t> _textures;
    mutable std::mutex _shared_mutex;
    std::unordered_map<std::string, uint16_t> _shared_textures;
    mutable std::mutex _databases_mutex;
    std::set<std::string> _shader_databases;
};

}  // namespace ae
