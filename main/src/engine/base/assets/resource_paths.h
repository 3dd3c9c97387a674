// The folders that resource names are resolved against: the loaded case's folder, the loaded
// template's folder and an extra folder the platform may give, with the platform's name. They sit
// down here, below the script VM, because scripts resolve their files against them as much as
// the application and the resource manager do.
#pragma once

#include <mutex>
#include <string>

namespace ae {

class ResourcePaths {
public:
    static ResourcePaths* get_instance();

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

private:
    ResourcePaths() = default;

    // Paths are set by loads on the IO thread and read by scripts on the render thread.
    mutable std::mutex _mutex;
    std::string _base_path;
    std::string _template_path;
    std::string _extra_path;
    std::string _platform;
};

}  // namespace ae
