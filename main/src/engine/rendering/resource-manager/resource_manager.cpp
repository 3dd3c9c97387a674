#include "engine/rendering/resource-manager/resource_manager.h"

#include <GLES3/gl3.h>

#include "engine/base/assets/asset.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/cube_texture.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/plain_textures.h"
#include "engine/rendering/direct-gl/shader.h"

namespace ae {

namespace {

constexpr const char* k_default_folders[k_resource_type_count] = {
    ".", "res/material", "res/texture", "res/shader", "res/model", "res/animation", "res/file", ".",
};

std::shared_ptr<Asset> read_stage(const std::string& path, const std::string* source) {
    auto asset = std::make_shared<Asset>(path, 0);
    if (source) {
        asset->set_data(*source);
    } else {
        asset->read(true);
    }
    return asset;
}

}  // namespace

std::string ResourceManager::make_default_path(const std::string& name, int type) const {
    return get_base_path() + k_default_folders[_table_index(type)] + "/" + name;
}

void ResourceManager::set_engine_resource_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(_path_mutex);
    _engine_resource_path = path;
    if (!path.empty() && path.back() != '/') _engine_resource_path += '/';
}

std::string ResourceManager::get_engine_file_path(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_path_mutex);
    if (name.empty() || name.front() == '/') return name;
    return _engine_resource_path + name;
}

std::shared_ptr<Shader> ResourceManager::_make_shader(const std::string& name, const std::string* sources,
                                                      int vertex_type, const std::vector<std::string>* attributes) {
    std::shared_ptr<Asset> vertex = read_stage(name + ".vs", sources);
    std::shared_ptr<Asset> fragment = read_stage(name + ".fs", sources ? sources + 1 : nullptr);
    if (attributes) return std::make_shared<Shader>(std::move(vertex), std::move(fragment), *attributes);
    return std::make_shared<Shader>(std::move(vertex), std::move(fragment), vertex_type);
}

std::shared_ptr<Shader> ResourceManager::create_shader(const std::string& name, int vertex_type) {
    std::shared_ptr<Shader> shader = _make_shader(name, nullptr, vertex_type, nullptr);
    shader->set_name(name);
    return shader;
}

std::shared_ptr<Shader> ResourceManager::create_shader(const std::string& name,
                                                       const std::vector<std::string>& attributes) {
    return _make_shader(name, nullptr, 0, &attributes);
}

std::shared_ptr<Shader> ResourceManager::create_shader(const std::string& name, int vertex_type,
                                                       const std::string& vertex_source,
                                                       const std::string& fragment_source) {
    const std::string sources[2] = {vertex_source, fragment_source};
    return _make_shader(name, sources, vertex_type, nullptr);
}

std::shared_ptr<Shader> ResourceManager::create_shader(const std::string& name,
                                                       const std::vector<std::string>& attributes,
                                                       const std::string& vertex_source,
                                                       const std::string& fragment_source) {
    const std::string sources[2] = {vertex_source, fragment_source};
    return _make_shader(name, sources, 0, &attributes);
}

std::shared_ptr<Texture> ResourceManager::create_texture(const std::string& name, int type,
                                                         uint16_t cube_mip_levels) {
    switch (type) {
        case TEXTURE_IMAGE: {
            auto asset = std::make_shared<Asset>(name, 0);
            asset->read(true);
            return std::make_shared<Texture>(std::move(asset), TEXTURE_IMAGE, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
                                             GL_CLAMP_TO_EDGE);
        }
        case TEXTURE_VIDEO:
            print_log(LEVEL_INFO, MODULE_DEFAULT, "videotexture new video texture %s", name.c_str());
            return std::make_shared<VideoTexture>();
        case TEXTURE_SHADOW:
            return std::make_shared<ShadowTexture>();
        case TEXTURE_CUBE:
            return std::make_shared<CubeTexture>(name, cube_mip_levels);
        case TEXTURE_EMPTY:
            return std::make_shared<EmptyTexture>();
        default:
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "don't support this TextureType[%d]\n", type);
            return nullptr;
    }
}

std::shared_ptr<Texture> ResourceManager::create_texture_from_file(const std::string& path) {
    return create_texture(path, TEXTURE_IMAGE);
}

std::shared_ptr<Texture> ResourceManager::create_texture_from_memory(const std::string& name, const void* bytes,
                                                                     int length) {
    if (!bytes || length <= 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "texture %s from memory: no bytes (%d)\n", name.c_str(), length);
        return nullptr;
    }
    auto asset = std::make_shared<Asset>(name, 0);
    asset->set_data(bytes, length);
    return std::make_shared<Texture>(std::move(asset), TEXTURE_IMAGE, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
                                     GL_CLAMP_TO_EDGE);
}

std::shared_ptr<Material> ResourceManager::create_material(const std::string& path) {
    auto material = std::make_shared<Material>();
    material->set_name(path);
    print_log(LEVEL_INFO, MODULE_DEFAULT, "%s", path.c_str());
    return material;
}

BuiltinPrimitives* ResourceManager::get_builtin_primitives() {
    // The loaders ask from the IO thread while the render thread may ask too.
    std::call_once(_primitives_built, [this] { _primitives.build(); });
    return &_primitives;
}

}  // namespace ae
