/*
 * Keeps a button's hit rectangle, its touch state and the texture for each look, and reacts to
 * touches. on_touch changes the state. _change_state then shows the look's texture on the entity's
 * mesh material and calls the script node's handler. The entity is looked up through its weak
 * pointer every time.
 */
#include "engine/input/button.h"

#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/input/script_node_hook.h"
#include "engine/loader/case_paths.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/world_host.h"

namespace ae {

Button::Button() : _screen_width(float(world_screen_width())), _screen_height(float(world_screen_height())) {}

void Button::set_state_textures(const std::map<std::string, std::string>& textures) {
    static const std::pair<const char*, int> k_looks[] = {
        {"normal", BUTTON_NORMAL}, {"hover", BUTTON_HOVER}, {"active", BUTTON_ACTIVE}};
    for (const auto& look : k_looks) {
        const auto found = textures.find(look.first);
        // emplace does not replace a key that is already there.
        if (found != textures.end()) _state_textures.emplace(look.second, found->second);
    }
}

void Button::set_region(float x, float y, float width, float height, const bool* height_relative) {
    const float width_reference = height_relative && *height_relative ? _screen_height : _screen_width;
    // x and the height scale by the screen's width and height. Example: on 1080x1920, x = 0.1
    // gives 108 px, and a height-relative width of 0.2 gives 384 px.
    _region = Rect(x * _screen_width, y * _screen_height, width * width_reference, height * _screen_height);
}

namespace {

const char* state_word(int state) {
    switch (state) {
        case BUTTON_ACTIVE: return "active";
        case BUTTON_HOVER: return "hover";
        default: return "normal";
    }
}

// The bounded texture sampling a button look is drawn with: clamped in U and V.
constexpr uint32_t k_state_sampler_flags = 10;

}  // namespace

void Button::set_entity(Entity* entity) { _entity = entity ? entity->get_weak_ptr() : std::weak_ptr<Entity>(); }

void Button::set_visible(bool visible) {
    if (Entity* entity = get_entity()) entity->set_visible(visible);
}

bool Button::is_visible() const {
    const Entity* entity = get_entity();
    return entity && entity->is_visible();
}

void Button::on_touch(const TouchEvent* event) {
    if (!event) return;
    const int64_t id = event->touch_id;
    const bool inside = _region.contains(event->x, event->y);
    switch (event->phase) {
        case TOUCH_PHASE_BEGIN:
            // A touch that begins while another touch holds the button, or while it hovers, does
            // not make it active.
            if (_state == BUTTON_NORMAL && inside && _touch_id == -1) _change_state(BUTTON_ACTIVE, id);
            break;
        case TOUCH_PHASE_MOVE:
            // A move over an active button changes nothing, so it stays active until its touch
            // ends.
            if (_state == BUTTON_NORMAL && inside && _touch_id == -1) {
                _change_state(BUTTON_HOVER, id);
            } else if (_state == BUTTON_HOVER && !inside && id == _touch_id) {
                _change_state(BUTTON_NORMAL, -1);
            }
            break;
        // Any phase beyond the known ones ends the touch.
        default:
            // Only the touch that holds the button can release it; other touches' ends are
            // ignored.
            if (id == _touch_id) _change_state(BUTTON_NORMAL, -1);
            break;
    }
}

// State and touch id are set before the texture and the handler, so a handler that reads get_state
// sees the new look.
void Button::_change_state(int state, int64_t touch_id) {
    _state = state;
    _touch_id = touch_id;
    _apply_state_texture(state);
    _notify_state_changed(state);
}

void Button::_apply_state_texture(int state) const {
    Entity* entity = get_entity();
    const auto name = _state_textures.find(state);
    // A look with no texture, or an empty path, keeps the texture already on the material.
    if (!entity || name == _state_textures.end() || name->second.empty()) return;
    auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER));
    if (!mesh || !mesh->material) return;
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    // The look's path is loaded only when path_stays_in_case accepts it for "texture".
    if (!resources || !path_stays_in_case(name->second, "texture")) return;
    TextureSource source;
    source.path = name->second.c_str();
    if (GpuTextureRef texture = resources->load_texture(source, HashedName(name->second.c_str()), k_state_sampler_flags)) {
        mesh->material->set_texture(texture, "s_texColor");
    }
}

void Button::_notify_state_changed(int state) const {
    Entity* entity = get_entity();
    if (!entity) return;
    const ARNode* node = script_node_with_name(world_current_scene(), entity->get_name());
    const int handler = script_node_handler(node, "button_state_changed");
    // -1 means the node has no "button_state_changed" handler.
    if (handler == -1) return;
    if (LuaHandler* lua = world_lua_handler()) lua->invoke_lua_callback(handler, "s", state_word(state));
}

}  // namespace ae
