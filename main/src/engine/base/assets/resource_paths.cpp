/*
 * Holds the process-wide folder settings in one instance built on first use; each setter and
 * getter takes the mutex, so a reader on another thread copies a whole string. Base and extra
 * folders get one trailing slash added when missing, while the template path and platform are
 * stored as given. get_resource_path joins the base folder with the last backslash-separated part
 * of a name.
 */
#include "engine/base/assets/resource_paths.h"

namespace ae {

namespace {

// Resource names are appended directly to the folders, so a folder keeps one trailing slash.
std::string as_folder(const std::string& path) {
    // An empty path stays empty, so an unset folder adds nothing when names are appended.
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

}  // namespace

// A function-local static, so construction happens once even when the first calls race.
ResourcePaths* ResourcePaths::get_instance() {
    static ResourcePaths instance;
    return &instance;
}

void ResourcePaths::set_base_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _base_path = as_folder(path);
}

std::string ResourcePaths::get_base_path() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _base_path;
}

void ResourcePaths::set_template_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _template_path = path;
}

std::string ResourcePaths::get_template_path() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _template_path;
}

void ResourcePaths::set_extra_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _extra_path = as_folder(path);
}

std::string ResourcePaths::get_extra_path() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _extra_path;
}

void ResourcePaths::set_platform(const std::string& platform) {
    std::lock_guard<std::mutex> lock(_mutex);
    _platform = platform;
}

std::string ResourcePaths::get_platform() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _platform;
}

std::string ResourcePaths::get_resource_path(const std::string& name) const {
    // Searched before locking, since only the argument is read. With base "case/",
    // "models\\cube.obj" gives "case/cube.obj", and a name without a backslash is appended whole.
    size_t slash = name.rfind('\\');
    std::lock_guard<std::mutex> lock(_mutex);
    return _base_path + (slash == std::string::npos ? name : name.substr(slash + 1));
}

}  // namespace ae
