// The resource manager: the cached resources of a case, and the paths that resource names are
// resolved against (kept in ResourcePaths, which scripts reach without the 3D side).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/base/assets/resource_paths.h"
#include "engine/resource/builtin_primitives.h"

namespace ae {

class ResourceManager {
public:
    static ResourceManager* get_instance();

    void set_base_path(const std::string& path) { _paths().set_base_path(path); }
    std::string get_base_path() const { return _paths().get_base_path(); }
    void set_template_path(const std::string& path) { _paths().set_template_path(path); }
    std::string get_template_path() const { return _paths().get_template_path(); }
    void set_extra_path(const std::string& path) { _paths().set_extra_path(path); }
    std::string get_extra_path() const { return _paths().get_extra_path(); }
    void set_platform(const std::string& platform) { _paths().set_platform(platform); }
    std::string get_platform() const { return _paths().get_platform(); }
    std::string get_resource_path(const std::string& name) const { return _paths().get_resource_path(name); }
    // The folder of the engine's own resource files (shader databases among them), set by the
    // platform at start-up; stored with one trailing "/" unless empty.
    void set_engine_resource_path(const std::string& path);
    // `name` inside the engine's resource folder; an absolute name, or any name while no folder is
    // set, as it is.
    std::string get_engine_file_path(const std::string& name) const;

    // Drops the cached resources that nothing holds any more, of every type. Nothing is cached
    // until the resource types exist, so there is nothing to drop yet.
    void release_unused() {}

    // The built-in shapes, made on first use and kept while the manager lives: the meshes handed
    // out point into them.
    BuiltinPrimitives* get_builtin_primitives();

private:
    ResourceManager() = default;
    static ResourcePaths& _paths() { return *ResourcePaths::get_instance(); }

    // Set on the platform's thread, read by database loads on the IO thread.
    mutable std::mutex _mutex;
    std::string _engine_resource_path;
    std::once_flag _primitives_built;
    BuiltinPrimitives _primitives;
};

}  // namespace ae
