#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

namespace {

// Resource names are appended directly to the folders, so a folder keeps one trailing slash.
std::string as_folder(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

}  // namespace

ResourceManager* ResourceManager::get_instance() {
    static ResourceManager instance;
    return &instance;
}

void ResourceManager::set_base_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _base_path = as_folder(path);
}

std::string ResourceManager::get_base_path() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _base_path;
}

void ResourceManager::set_template_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _template_path = path;
}

std::string ResourceManager::get_template_path() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _template_path;
}

void ResourceManager::set_extra_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _extra_path = as_folder(path);
}

std::string ResourceManager::get_extra_path() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _extra_path;
}

void ResourceManager::set_platform(const std::string& platform) {
    std::lock_guard<std::mutex> lock(_mutex);
    _platform = platform;
}

std::string ResourceManager::get_platform() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _platform;
}

std::string ResourceManager::get_resource_path(const std::string& name) const {
    size_t slash = name.rfind('\\');
    std::lock_guard<std::mutex> lock(_mutex);
    return _base_path + (slash == std::string::npos ? name : name.substr(slash + 1));
}

}  // namespace ae
