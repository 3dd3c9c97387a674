// The script scene's numbered events: touches on the scene itself and the progress and end of
// batch loading, each reaching the script function kept under its event id.
#include <algorithm>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/context/context_dispatcher.h"
#include "engine/loader/batch/batch.h"
#include "engine/system/world/world_host.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

enum SceneEvent : int {
    SCENE_EVENT_NONE = -1,
    SCENE_EVENT_MOVE = 2,
    SCENE_EVENT_BEGIN = 9,
    SCENE_EVENT_END = 11,
    SCENE_EVENT_BATCH_PROGRESS = 200,
    SCENE_EVENT_BATCH_END = 201,
};

int scene_event_of(int phase) {
    switch (phase) {
        case TOUCH_PHASE_BEGIN: return SCENE_EVENT_BEGIN;
        case TOUCH_PHASE_MOVE: return SCENE_EVENT_MOVE;
        case TOUCH_PHASE_END:
        case TOUCH_PHASE_CANCEL: return SCENE_EVENT_END;
        default: return SCENE_EVENT_NONE;
    }
}

// Touch coordinates reach scripts as whole numbers; one no int can hold (NaN, far off any
// screen) reads 0 rather than overflowing the conversion.
int script_coordinate(float value) {
    constexpr float k_limit = 1.0e9f;
    return value > -k_limit && value < k_limit ? static_cast<int>(value) : 0;
}

// The case VM's handler, through the world's host (the running application's in the engine).
LuaHandler* script_handler() { return world_lua_handler(); }

// A batch reports from its download and build threads; scripts run on the render thread only.
std::function<void(int)> batch_report(int batch_id, int handle) {
    return [batch_id, handle](int value) {
        ContextDispatcher::get_instance()->run_sync(
            [batch_id, handle, value] {
                if (LuaHandler* handler = script_handler()) handler->invoke_handle_with_format(handle, "%i%i", batch_id, value);
            },
            CONTEXT_RENDER);
    };
}

}  // namespace

void ARScene::dispatch_scene_event(const TouchEvent* touch, bool moved) {
    if (!touch) return;
    const int event = scene_event_of(touch->phase);
    auto found = _event_handlers.find(event);
    if (found == _event_handlers.end() || found->second == -1) return;
    const bool ended = event == SCENE_EVENT_END;
    if (LuaHandler* handler = script_handler()) {
        handler->invoke_handle_with_format(found->second, "%i%i%i", event, ended ? 0 : script_coordinate(touch->x),
                                           ended ? 0 : script_coordinate(touch->y));
    }
    if (!moved) return;
    MapData data;
    data.put_string("id", " ");
    data.put_string("type", "scene_move");
    ArBridge::get_instance()->send_message(AR_MSG_EVENT, data);
}

void ARScene::load_batch(int id) {
    if (!get_batch(id)) return;
    _current_batch_id = id;
    // A batch without a progress or end handler reports to nobody: the handle is looked up, never
    // made up (0 would call whatever function happens to hold handle 0).
    auto handle_of = [this](int event) {
        auto found = _event_handlers.find(event);
        return found == _event_handlers.end() ? -1 : found->second;
    };
    const int progress = handle_of(SCENE_EVENT_BATCH_PROGRESS);
    const int end = handle_of(SCENE_EVENT_BATCH_END);
    load_batch(id, end == -1 ? nullptr : batch_report(id, end), progress == -1 ? nullptr : batch_report(id, progress));
}

void ARScene::load_all_batch() {
    std::vector<int> ids;
    for (const auto& batch : _batches) ids.push_back(static_cast<int>(batch->get_id()));
    std::sort(ids.begin(), ids.end());
    for (int id : ids) load_batch(id);
}

}  // namespace ae
