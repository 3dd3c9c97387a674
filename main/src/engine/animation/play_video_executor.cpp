/*
 * Plays video actions. setup writes the request. run finds the entity's video texture by name,
 * puts its GL id into the request and sends play. Each update, and each report that the source
 * changed, binds that texture on the mesh and asks the platform for a frame. End reports finish
 * the action, and information reports are stored.
 */
#include "engine/animation/play_video_executor.h"

#include <memory>

#include "engine/animation/play_video_param.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"

namespace ae {

namespace {

std::shared_ptr<Texture> video_texture(const std::string& name) {
    // Looked up by name and kind on every call, so no texture pointer is kept between frames.
    return ResourceManager::get_instance()->get_resource<Texture>(name, TEXTURE_VIDEO);
}

}  // namespace

uint32_t PlayVideoExecutor::setup(std::unique_ptr<ExecutorParam> param) {
    auto* record = dynamic_cast<PlayVideoParam*>(param.get());
    if (!record) {
        if (param) print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "a video action needs a video record");
        return 0;
    }
    write_request(*record, record->url, record->loop, record->delay, record->from_time, record->is_remote);
    // Starts from the record, -1 unless the creator set it, and run overwrites it once the texture
    // exists.
    _play_request.put_int("texture_id", record->texture_id);
    adopt(std::move(param), record->action_info);
    return join_queue();
}

// Node "tv" gives "tv_video_texture". The resource manager texture and the resource system handle
// both use this name.
std::string PlayVideoExecutor::_texture_name() const { return get_action_info().node_name + "_video_texture"; }

void PlayVideoExecutor::run(uint32_t id) {
    MediaExecutor::run(id);
    if (!get_param()) return;
    const std::shared_ptr<Texture> texture = video_texture(_texture_name());
    // Without a texture or a url no play goes out, so the destructor sends no stop either.
    if (!texture || _play_request.get_string("url").empty()) return;
    _play_request.put_int("texture_id", int32_t(texture->get_texture_id()));
    send_play();
}

void PlayVideoExecutor::update(uint32_t, uint32_t) {
    if (!get_param()) return;
    const std::string url = _play_request.get_string("url");
    Entity* entity = find_entity();
    // Runs every tick, so the texture is bound and a frame is requested on every frame.
    if (!url.empty() && entity) _show_on(entity, url);
}

void PlayVideoExecutor::_show_on(Entity* entity, const std::string& url) const {
    const std::string name = _texture_name();
    const std::shared_ptr<Texture> texture = video_texture(name);
    if (!texture) return;
    const uint32_t gl_name = texture->get_texture_id();
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    // Without the resource system there is no handle, and only the frame request below is made.
    const GpuTextureRef handle = resources ? resources->find_texture(HashedName(name.c_str())) : nullptr;
    if (is_live(handle)) {
        // The renderer samples the platform's texture under this handle from the next frame on.
        gfx::override_internal(handle->handle, gl_name, true);
        auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER));
        // A mesh without a material keeps its own textures, though the handle override above still
        // takes effect.
        if (mesh && mesh->material) {
            mesh->material->set_texture(handle, "s_texColor");
            mesh->material->defines[HashedName("NYXA_OES_TEXTURE")] = HashedName("NYXA_ENABLED");
        }
    }
    // The frame is requested whenever the texture exists, even when no live handle was found.
    ArBridge::get_instance()->update_video_frame(_play_request.get_string("id"), int(gl_name), url,
                                                 get_action_info().node_name);
}

void PlayVideoExecutor::on_report(uint32_t id, int type, const MapData& data) {
    if (type == 1022 || type == 1026) {
        const std::string* url = data.get_string_p("url");
        Entity* entity = find_entity();
        // A report without a url, or one for an executor with no record, changes nothing.
        if (!get_param() || !url || url->empty() || !entity) return;
        _show_on(entity, *url);
    } else if (type >= 1028 && type <= 1030) {
        finish(id);
    } else if (type == 1031) {
        if (const MapData* info = data.get_map_data("msg_data")) set_play_info(*info);
    }
}

}  // namespace ae
