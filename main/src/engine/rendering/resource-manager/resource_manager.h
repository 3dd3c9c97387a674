// The resource manager: the cached resources of the direct-GL renderer, and the paths that
// resource names are resolved against (kept in ResourcePaths, which scripts reach without the 3D
// side). Lookups run on the render and the IO thread; files are read and GL objects made without
// the lock, so two threads may build the same resource at once: the first one stored wins.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/assets/resource_paths.h"
#include "engine/base/utils/singleton.h"
#include "engine/rendering/resource-manager/resource.h"
#include "engine/resource/builtin_primitives.h"

namespace ae {

class DataBuffer;
class Material;
class Shader;
class Texture;

struct ResourceTable {
    uint64_t memory_size = 0;  // of the entries now cached
    std::unordered_map<uint32_t, std::shared_ptr<Resource>> resources;
};

class ResourceManager : public Singleton<ResourceManager> {
public:
    void set_base_path(const std::string& path) { _paths().set_base_path(path); }
    std::string get_base_path() const { return _paths().get_base_path(); }
    void set_template_path(const std::string& path) { _paths().set_template_path(path); }
    std::string get_template_path() const { return _paths().get_template_path(); }
    void set_extra_path(const std::string& path) { _paths().set_extra_path(path); }
    std::string get_extra_path() const { return _paths().get_extra_path(); }
    void set_platform(const std::string& platform) { _paths().set_platform(platform); }
    std::string get_platform() const { return _paths().get_platform(); }
    // The base path followed by the part of the name after its last backslash, so paths written
    // on Windows inside model files resolve into the case folder.
    std::string get_resource_path(const std::string& name) const { return _paths().get_resource_path(name); }
    // The base path, the type's default folder, "/" and the whole name.
    std::string make_default_path(const std::string& name, int type) const;
    // The folder of the engine's own resource files (shader databases among them), set by the
    // platform at start-up; stored with one trailing "/" unless empty.
    void set_engine_resource_path(const std::string& path);
    // `name` inside the engine's resource folder; an absolute name, or any name while no folder is
    // set, as it is.
    std::string get_engine_file_path(const std::string& name) const;
    std::string app_name;
    // The member of a node's "material" object read instead of "common" (empty: "common"), set by
    // the application together with the base path.
    void set_material_variant(const std::string& name) {
        std::lock_guard<std::mutex> lock(_mutex);
        _material_variant = name;
    }
    std::string get_material_variant() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _material_variant;
    }

    // Cached by the id of the name as given; a name found neither in the case folder nor in the
    // type's default folder is created from the case path (and reported missing there). An empty
    // pointer, which is not cached, when creation fails.
    template <typename T>
    std::shared_ptr<T> get_resource(const std::string& name);
    template <typename T>
    std::shared_ptr<T> get_resource(const std::string& name, int type);
    template <typename T>
    std::shared_ptr<T> get_resource(const std::string& name, int vertex_type, const std::string& vertex_source,
                                    const std::string& fragment_source);

    // Uncached creation. The stages come from name + ".vs" and name + ".fs", read from files unless
    // the texts are given.
    std::shared_ptr<Shader> create_shader(const std::string& name, int vertex_type = 0);
    std::shared_ptr<Shader> create_shader(const std::string& name, const std::vector<std::string>& attributes);
    std::shared_ptr<Shader> create_shader(const std::string& name, int vertex_type, const std::string& vertex_source,
                                          const std::string& fragment_source);
    std::shared_ptr<Shader> create_shader(const std::string& name, const std::vector<std::string>& attributes,
                                          const std::string& vertex_source, const std::string& fragment_source);
    // By TextureType; another value is refused with a log line.
    std::shared_ptr<Texture> create_texture(const std::string& name, int type, uint16_t cube_mip_levels = 0);
    std::shared_ptr<Texture> create_texture_from_file(const std::string& path);
    std::shared_ptr<Texture> create_texture_from_memory(const std::string& name, const void* bytes, int length);
    std::shared_ptr<Material> create_material(const std::string& path);

    // False when the id is not cached or someone else still holds the resource (with a log line).
    bool delete_resource(uint32_t id, int type);
    void delete_resource(const std::string& name, int type);
    // Drops, of every type, what nothing but the cache holds; called between cases.
    void release_unused();
    // Re-creates the GL objects of every cached resource, on the calling thread's context.
    void reload_all();

    uint64_t get_memory_size(int type) const;
    uint64_t get_total_memory_size() const;
    // Under the manager's lock only: the caller must not look up or delete meanwhile.
    const ResourceTable& get_resource_map(int type) const { return _tables[_table_index(type)]; }

    // Whole-file read and write of make_default_path(name, type). A read of a file that does not
    // open leaves the buffer empty.
    bool read_resource_file(DataBuffer& buffer, const std::string& name, int type) const;
    bool write_resource_file(const char* text, const std::string& name, int type) const;

    // The built-in shapes, made on first use with a context current (so that path users without
    // GL never make them) and kept while the manager lives: the meshes handed out point into them.
    BuiltinPrimitives* get_builtin_primitives();

private:
    friend class Singleton<ResourceManager>;
    ResourceManager() = default;
    // Cached GL objects are deleted here: destroy the manager on a thread with a context current.
    ~ResourceManager() override;

    static ResourcePaths& _paths() { return *ResourcePaths::get_instance(); }
    static int _table_index(int type);
    std::string _resolve(const std::string& name, int type, const char* probe_suffix) const;
    std::shared_ptr<Resource> _find(uint32_t id, int type);
    std::shared_ptr<Resource> _store(uint32_t id, int type, std::shared_ptr<Resource> created);
    template <typename T, typename Create>
    std::shared_ptr<T> _lookup(const std::string& name, int type, const char* probe_suffix, Create create);
    std::shared_ptr<Shader> _make_shader(const std::string& name, const std::string* sources, int vertex_type,
                                         const std::vector<std::string>* attributes);

    // Guards the tables; the engine path has its own, as it is read by database loads on the IO
    // thread while a lookup may hold the tables.
    mutable std::mutex _mutex;
    ResourceTable _tables[k_resource_type_count];
    mutable std::mutex _path_mutex;
    std::string _material_variant;
    std::string _engine_resource_path;
    std::once_flag _primitives_built;
    BuiltinPrimitives _primitives;
};

template <>
std::shared_ptr<Material> ResourceManager::get_resource<Material>(const std::string& name);
template <>
std::shared_ptr<Texture> ResourceManager::get_resource<Texture>(const std::string& name, int type);
template <>
std::shared_ptr<Shader> ResourceManager::get_resource<Shader>(const std::string& name, int vertex_type);
template <>
std::shared_ptr<Shader> ResourceManager::get_resource<Shader>(const std::string& name, int vertex_type,
                                                              const std::string& vertex_source,
                                                              const std::string& fragment_source);

}  // namespace ae
