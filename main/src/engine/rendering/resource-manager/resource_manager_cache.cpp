/*
 * Caches direct-GL materials, textures and shaders in one table per resource type, keyed by the
 * bkdr hash of the name, and reads or writes whole resource files. A lookup checks the table under
 * the mutex and builds any missing resource outside the lock. The file path is tried first in the
 * case and then in the type's default folder, and when two threads race, the entry stored first is
 * kept. Deletion drops only entries that no one else holds, and each table keeps the summed memory
 * size of its entries. reload_all re-creates every GL object after a lost context.
 */
#include <cstring>
#include <vector>

#include "engine/base/assets/unix_file.h"
#include "engine/base/utils/data_buffer.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

namespace {

// The file is opened only to test that it exists; the temporary closes it again at once.
bool can_open(const std::string& path) { return UnixFile(path.c_str(), "rb").is_open(); }

// Files a case may read or write whole: up to 256 MiB.
constexpr int64_t k_max_resource_file = int64_t{256} << 20;

}  // namespace

ResourceManager::~ResourceManager() {
    _primitives.destroy();
    // Clearing drops only the tables' references; resources still held by callers outlive the
    // manager.
    for (ResourceTable& table : _tables) table.resources.clear();
}

// Types out of range, such as -1 or 8, land in the RESOURCE_OTHER table instead of indexing past
// the array.
int ResourceManager::_table_index(int type) {
    return type >= 0 && type < k_resource_type_count ? type : RESOURCE_OTHER;
}

// The suffix is added only for the existence test, so a shader name is probed as name.vs. When
// neither path opens, the in-case path is returned anyway.
std::string ResourceManager::_resolve(const std::string& name, int type, const char* probe_suffix) const {
    const std::string in_case = get_resource_path(name);
    if (can_open(in_case + probe_suffix)) return in_case;
    const std::string in_folder = make_default_path(name, type);
    if (can_open(in_folder + probe_suffix)) return in_folder;
    return in_case;
}

// The type indexes the array unchecked; the callers pass RESOURCE_* constants.
std::shared_ptr<Resource> ResourceManager::_find(uint32_t id, int type) {
    std::lock_guard<std::mutex> lock(_mutex);
    const ResourceTable& table = _tables[type];
    const auto found = table.resources.find(id);
    return found == table.resources.end() ? nullptr : found->second;
}

std::shared_ptr<Resource> ResourceManager::_store(uint32_t id, int type, std::shared_ptr<Resource> created) {
    std::lock_guard<std::mutex> lock(_mutex);
    ResourceTable& table = _tables[type];
    const auto found = table.resources.find(id);
    // Another thread built the same resource meanwhile: the first one stored wins.
    if (found != table.resources.end()) return found->second;
    // A null result from the creator is not cached, so the next lookup tries the file again.
    if (created) {
        table.memory_size += created->get_memory_size();
        table.resources.emplace(id, created);
    }
    return created;
}

template <typename T, typename Create>
std::shared_ptr<T> ResourceManager::_lookup(const std::string& name, int type, const char* probe_suffix,
                                            Create create) {
    // The lock is not held between the find and the store, so two threads may both build the
    // resource; _store then keeps the first. Names with equal hashes share one entry.
    const uint32_t id = bkdr_hash(name.c_str());
    if (std::shared_ptr<Resource> cached = _find(id, type)) return std::static_pointer_cast<T>(cached);
    std::shared_ptr<T> created = create(_resolve(name, type, probe_suffix));
    return std::static_pointer_cast<T>(_store(id, type, created));
}

template <>
std::shared_ptr<Material> ResourceManager::get_resource<Material>(const std::string& name) {
    return _lookup<Material>(name, RESOURCE_MATERIAL, "", [&](const std::string& path) { return create_material(path); });
}

template <>
std::shared_ptr<Texture> ResourceManager::get_resource<Texture>(const std::string& name, int type) {
    return _lookup<Texture>(name, RESOURCE_TEXTURE, "",
                            [&](const std::string& path) { return create_texture(path, type); });
}

template <>
std::shared_ptr<Shader> ResourceManager::get_resource<Shader>(const std::string& name, int vertex_type) {
    return _lookup<Shader>(name, RESOURCE_SHADER, ".vs",
                           [&](const std::string& path) { return create_shader(path, vertex_type); });
}

template <>
std::shared_ptr<Shader> ResourceManager::get_resource<Shader>(const std::string& name, int vertex_type,
                                                              const std::string& vertex_source,
                                                              const std::string& fragment_source) {
    return _lookup<Shader>(name, RESOURCE_SHADER, ".vs", [&](const std::string& path) {
        return create_shader(path, vertex_type, vertex_source, fragment_source);
    });
}

bool ResourceManager::delete_resource(uint32_t id, int type) {
    std::lock_guard<std::mutex> lock(_mutex);
    ResourceTable& table = _tables[_table_index(type)];
    const auto found = table.resources.find(id);
    if (found == table.resources.end()) return false;
    // A count above 1 means a caller still holds the resource, so erasing would drop only the
    // cache's reference while the object lives on.
    if (found->second.use_count() > 1) {
        print_log(LEVEL_INFO, MODULE_DEFAULT, "Can not delete resource[%u], because the resource count > 1\n", id);
        return false;
    }
    table.memory_size -= found->second->get_memory_size();
    table.resources.erase(found);
    return true;
}

void ResourceManager::delete_resource(const std::string& name, int type) {
    // The message is logged whenever the id-based call returns false, which also covers a name
    // that has no entry.
    if (!delete_resource(bkdr_hash(name.c_str()), type)) {
        print_log(LEVEL_INFO, MODULE_DEFAULT, "Can not delete resource[%s], because the resource count > 1\n",
                  name.c_str());
    }
}

// Ids are collected under the lock and deleted afterwards, because delete_resource locks _mutex
// itself and std::mutex is not recursive. Entries still held elsewhere stay.
void ResourceManager::release_unused() {
    for (int type = 0; type < k_resource_type_count; ++type) {
        std::vector<uint32_t> ids;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (const auto& entry : _tables[type].resources) ids.push_back(entry.first);
        }
        for (uint32_t id : ids) delete_resource(id, type);
    }
}

void ResourceManager::reload_all() {
    // Reloads make GL objects, so they run outside the lock on a copy of the entries.
    std::vector<std::shared_ptr<Resource>> cached;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const ResourceTable& table : _tables) {
            for (const auto& entry : table.resources) cached.push_back(entry.second);
        }
    }
    for (const std::shared_ptr<Resource>& resource : cached) resource->reload();
    // The built-in primitives are not in the tables, so they are reloaded on their own.
    _primitives.reload();
}

// A type out of range reports the RESOURCE_OTHER table.
uint64_t ResourceManager::get_memory_size(int type) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _tables[_table_index(type)].memory_size;
}

uint64_t ResourceManager::get_total_memory_size() const {
    std::lock_guard<std::mutex> lock(_mutex);
    uint64_t total = 0;
    for (const ResourceTable& table : _tables) total += table.memory_size;
    return total;
}

bool ResourceManager::read_resource_file(DataBuffer& buffer, const std::string& name, int type) const {
    buffer.reset(0);
    const std::string path = make_default_path(name, type);
    UnixFile file(path.c_str(), "r");
    int64_t size = 0;
    // Negative sizes and files over 256 MiB are refused before the cast to uint32_t, so the size
    // cannot be truncated.
    if (!file.is_open() || !file.get_size(size) || size < 0 || size > k_max_resource_file) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cannot read resource file %s\n", path.c_str());
        return false;
    }
    buffer.reset(static_cast<uint32_t>(size));
    // An empty file succeeds with an empty buffer and is never read.
    if (size > 0 && !file.read(buffer.data(), static_cast<size_t>(size), 1)) {
        buffer.reset(0);
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cannot read resource file %s\n", path.c_str());
        return false;
    }
    return true;
}

bool ResourceManager::write_resource_file(const char* text, const std::string& name, int type) const {
    const std::string path = make_default_path(name, type);
    UnixFile file(path.c_str(), "w");
    if (!text || !file.is_open()) return false;
    // The text is written without its terminating zero; a null text returns false.
    return file.write(text, 1, std::strlen(text));
}

}  // namespace ae
