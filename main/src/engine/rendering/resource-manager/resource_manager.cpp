/*
 * Keeps one process-wide manager, the engine resource folder guarded by its mutex, and built-in
 * primitives that are built exactly once on first request.
 */
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

ResourceManager* ResourceManager::get_instance() {
    static ResourceManager instance;
    return &instance;
}

void ResourceManager::set_engine_resource_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _engine_resource_path = path;
    // Example: "data" is stored as "data/", so get_engine_file_path("db.bin") gives "data/db.bin";
    // an empty path stays empty and leaves names as they are.
    if (!path.empty() && path.back() != '/') _engine_resource_path += '/';
}

std::string ResourceManager::get_engine_file_path(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    if (name.empty() || name.front() == '/') return name;
    return _engine_resource_path + name;
}

BuiltinPrimitives* ResourceManager::get_builtin_primitives() {
    // The loaders ask from the IO thread while the render thread may ask too.
    std::call_once(_primitives_built, [this] { _primitives.build(); });
    return &_primitives;
}

}  // namespace ae
