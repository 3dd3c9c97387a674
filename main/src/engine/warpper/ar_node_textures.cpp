// The node's texture operations: a file or a GL texture in place of the first material's colour
// texture, and the GL names of the entity's media textures.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/rendering/resource-manager/texture_files.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_node.h"

namespace ae {

namespace {

// Sampler slot of the first material's colour texture; both replace methods read or write only
// this slot.
constexpr const char* k_color_sampler = "s_texColor";
// Compared with the entity's node kind to choose the media-texture path in get_texture_id.
constexpr int k_media_node_kind = 2;
// Resource kind passed with the video and web view texture names.
constexpr int k_video_texture_kind = 1;
// Resource kind passed with the image sequence texture name.
constexpr int k_sequence_texture_kind = 4;
// Sampler flags of a replaced texture: linear filtering, clamped.
constexpr uint32_t k_replace_sampler_flags = 10;
// Marks a renderer texture whose pixels the platform writes (a web view).
constexpr uint32_t k_external_content_flags = 0x00F00000;

// Looks the texture up by name and kind in the resource manager; callers build the name from the
// entity name plus a suffix, e.g. entity "cube" gives "cube_video_texture".
std::shared_ptr<Texture> media_texture(const std::string& name, int kind) {
    return ResourceManager::get_instance()->get_resource<Texture>(name, kind);
}

// A missing texture reads as GL name 0, so callers treat 0 (or less) as "no texture".
int gl_name_of(const std::shared_ptr<Texture>& texture) { return texture ? int(texture->get_texture_id()) : 0; }

}  // namespace

// The second parameter is ignored. Nothing happens without an entity, a first material or the
// resource system, or when the loaded texture is not live; only the first collected material
// changes.
void ARNode::replace_texture(const std::string& path, const std::string&, bool as_given, bool reload) {
    Entity* entity = get_entity();
    if (!entity) return;
    std::vector<std::shared_ptr<NyxaMaterial>> materials;
    collect_materials(entity, materials);
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    if (materials.empty() || !materials.front() || !resources) return;
    TextureSource source;
    source.path = path.c_str();
    source.absolute = as_given;
    source.reload = reload;
    // The texture is named by the hash of the path; the as_given and reload flags travel in the
    // source record.
    GpuTextureRef texture = resources->load_texture(source, HashedName(path.c_str()), k_replace_sampler_flags);
    if (is_live(texture)) materials.front()->set_texture(texture, k_color_sampler);
}

// The material keeps its texture object: the live colour texture's gfx handle is pointed at the GL
// name `id`, so ids of 0 or below, or a material without a live colour texture, change nothing.
void ARNode::replace_texture_with_id(int id) {
    Entity* entity = get_entity();
    if (!entity) return;
    std::vector<std::shared_ptr<NyxaMaterial>> materials;
    collect_materials(entity, materials);
    if (materials.empty() || !materials.front()) return;
    GpuTextureRef texture = materials.front()->get_texture(k_color_sampler);
    if (is_live(texture) && id > 0) gfx::override_internal(texture->handle, uintptr_t(id));
}

int ARNode::get_texture_id(const std::string& name) {
    Entity* entity = get_entity();
    if (!entity) return 0;
    const std::string& entity_name = entity->get_name();
    // A media node answers only the two media names; any other name falls through to the web view
    // check below.
    if (entity->get_node_kind() == k_media_node_kind) {
        if (name == "image_sequence_texture") {
            return gl_name_of(media_texture(entity_name + "_image_sequence_texture", k_sequence_texture_kind));
        }
        if (name == "video_texture") return gl_name_of(media_texture(entity_name + "_video_texture", k_video_texture_kind));
    } else if (auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER))) {
        if (mesh->gl_material) {
            // A material without textures gives 0 before any lookup by name.
            if (mesh->gl_material->get_textures().empty()) return 0;
            return int(mesh->gl_material->get_texture_id(name));
        }
    }
    // Reached by media nodes with other names and by entities without a mesh or a GL material.
    if (name == "uWebViewTexture") return gl_name_of(media_texture(entity_name + "_webview_texture", k_video_texture_kind));
    return 0;
}

// Always returns true, even when nothing was updated.
bool ARNode::update_webview_texture(int value) {
    Entity* entity = get_entity();
    if (!entity) return true;
    const std::string texture_name = entity->get_name() + "_webview_texture";
    const int gl_name = gl_name_of(media_texture(texture_name, k_video_texture_kind));
    // No web view texture, or one without a GL name yet, leaves everything untouched and skips the
    // bridge call.
    if (gl_name <= 0) return true;
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    GpuTextureRef texture = resources ? resources->find_texture(HashedName(texture_name.c_str())) : nullptr;
    // The texture is flagged as external content before the bridge writes the frame into the GL
    // name, and its handle is pointed at that name afterwards.
    if (is_live(texture)) texture->sampler_flags |= k_external_content_flags;
    ArBridge::get_instance()->update_webview_frame(gl_name, value);
    if (is_live(texture)) gfx::override_internal(texture->handle, uintptr_t(gl_name));
    return true;
}

void ARNode::refresh_texture(const std::string& key) {
    Entity* entity = get_entity();
    // Only the "video_texture" key acts; an empty entity name is skipped.
    if (key != "video_texture" || !entity || entity->get_name().empty()) return;
    auto texture = media_texture(entity->get_name() + "_video_texture", k_video_texture_kind);
    // An unavailable texture is logged but still reloaded when it exists.
    if (!texture || !texture->is_available()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "video texture unavailable on Entity:%s\n", entity->get_name().c_str());
    }
    if (texture) texture->reload();
}

}  // namespace ae
