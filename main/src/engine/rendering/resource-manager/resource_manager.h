// The paths that resource names are resolved against: the loaded case's folder, the loaded
// template's folder and an extra folder the platform may give.
#pragma once

#include <mutex>
#include <string>

namespace ae {

class ResourceManager {
public:
    static ResourceManager* get_instance();

    // A folder that is not empty is stored with one trailing "/".
    void set_base_path(const std::string& path);
    std::string get_base_path() const;
    void set_template_path(const std::string& path);
    std::string get_template_path() const;
    void set_extra_path(const std::string& path);
    std::string get_extra_path() const;
    void set_platform(const std::string& platform);
    std::string get_platform() const;

    // The base path followed by the part of the name after its last backslash.
    std::string get_resource_path(const std::string& name) const;

    // Drops the cached resources that nothing holds any more, of every type. Nothing is cached
    // until the resource types exist, so there is nothing to drop yet.
    void release_unused() {}

private:
    ResourceManager() = default;

    // Paths are set by loads on the IO thread and read by scripts on the render thread.
    mutable std::mutex _mutex;
    std::string _base_path;
    std::string _template_path;
    std::string _extra_path;
    std::string _platform;
};

}  // namespace ae
