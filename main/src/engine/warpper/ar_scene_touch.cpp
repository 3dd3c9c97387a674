// The script scene's share of touch handling: scene events for touches that hit nothing the
// scene can grab, and the entity that follows the camera while a finger holds it.
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

enum SceneEvent : int {
    SCENE_EVENT_MOVE = 2,
    SCENE_EVENT_BEGIN = 9,
    SCENE_EVENT_END = 11,
};

// Any phase beyond the two known open ones ends the touch, as the touch controller treats it.
int scene_event_of(int phase) {
    switch (phase) {
        case TOUCH_PHASE_BEGIN: return SCENE_EVENT_BEGIN;
        case TOUCH_PHASE_MOVE: return SCENE_EVENT_MOVE;
        default: return SCENE_EVENT_END;
    }
}

// Touch coordinates reach scripts as integers; a coordinate no int can hold (NaN, off any screen)
// reads 0 rather than overflowing the conversion.
int script_coordinate(float value) {
    constexpr float k_limit = 1.0e9f;
    return value > -k_limit && value < k_limit ? int(value) : 0;
}

}  // namespace

void ARScene::set_scene_event_handler(int event, int function_id) {
    if (function_id < 0) {
        _scene_event_handlers.erase(event);
    } else {
        _scene_event_handlers[event] = function_id;
    }
}

void ARScene::dispatch_scene_event(const TouchEvent* event, int* /*state*/, bool notify) {
    if (!event) return;
    const int scene_event = scene_event_of(event->phase);
    const auto handler = _scene_event_handlers.find(scene_event);
    if (handler != _scene_event_handlers.end()) {
        const bool ended = scene_event == SCENE_EVENT_END;
        const int x = ended ? 0 : script_coordinate(event->x);
        const int y = ended ? 0 : script_coordinate(event->y);
        if (LuaHandler* lua = world_lua_handler()) lua->invoke_lua_callback(handler->second, "iii", scene_event, x, y);
    }
    if (notify) {
        MapData data;
        data.put_string("id", " ");
        data.put_string("type", "scene_move");
        ArBridge::get_instance()->send_message(AR_MSG_EVENT, data);
    }
}

void ARScene::set_accompany_entity(bool on, Entity* entity, const glm::mat4& view) {
    _accompany = on;
    if (!on) return;
    _accompany_entity = entity ? entity->get_weak_ptr() : std::weak_ptr<Entity>();
    _accompany_view = view;
}

}  // namespace ae
