/*
 * Routes each raw touch through the scene's own handling first, then to every joystick and button
 * of the input controller, then to the script handler. The scene part keeps two slots. The
 * accompany slot holds the finger that grabbed an entity, and the zone slot holds the finger
 * driving a scene gesture; a begin fills at most one of them. Moves reach the scene only for the
 * active zone touch, and any other phase frees whichever slot the touch id holds. The interaction
 * config is read from the scene on every event, so a change applies to the next event.
 */
#include "engine/input/touch_controller.h"

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/input/button.h"
#include "engine/input/compat_version.h"
#include "engine/input/hit_result.h"
#include "engine/input/input_controller.h"
#include "engine/input/joystick.h"
#include "engine/input/ray_caster.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

// Widgets may add or remove widgets (their own included) while a touch is handed round: the round
// walks a copy of the list, which also keeps each widget alive until its turn is over.
template <typename T>
void hand_round(const std::vector<std::shared_ptr<T>>& list, const TouchEvent& event) {
    const std::vector<std::shared_ptr<T>> snapshot = list;
    for (const auto& widget : snapshot) {
        if (widget) widget->on_touch(&event);
    }
}

}  // namespace

// The ray caster and the compat choice only matter for scene touches, so without a scene neither
// is kept. is_compat_version is asked once here, not on every touch.
TouchController::TouchController(Scene* scene, RayCaster* ray_caster, InputController* input)
    : _scene(scene),
      _ray_caster(scene ? ray_caster : nullptr),
      _input(input),
      _compat(scene && is_compat_version()) {}

// After this, on_touch does nothing: the scene step stops at its null check, and on_touch returns
// before the widgets and the script handler.
void TouchController::detach() {
    _scene = nullptr;
    _ray_caster = nullptr;
    _input = nullptr;
}

void TouchController::on_touch(const TouchEvent* event) {
    if (!event) return;
    handle_scene_touch(event);
    // Without an input controller the script handler is skipped too, not only the widgets.
    if (!_input) return;
    hand_round(_input->get_joysticks(), *event);
    hand_round(_input->get_buttons(), *event);
    notify_update_handler(event);
}

void TouchController::notify_update_handler(const TouchEvent* event) {
    // A negative id means no handler. When the world has no Lua handler, the touch is dropped
    // without a word.
    if (!event || _handler_id < 0) return;
    if (LuaHandler* lua = world_lua_handler()) lua->invoke_lua_callback(_handler_id, "<ae::TouchEvent>", event);
}

void TouchController::handle_scene_touch(const TouchEvent* event) {
    if (!event || !_scene) return;
    const UserInteractionConfig& config = _scene->get_user_interaction_config();
    const bool touch_zone = config.enable_touch_zone != 0;
    const bool no_accompany = config.disable_accompany != 0;
    // With accompany off and no touch zones, neither slot can ever fill, so the touch is ignored
    // here.
    if (no_accompany && !touch_zone) return;
    const int64_t id = event->touch_id;
    switch (event->phase) {
        case TOUCH_PHASE_BEGIN: _begin(*event, touch_zone, no_accompany); break;
        case TOUCH_PHASE_MOVE:
            // Only the touch holding the zone slot sends moves, and only while its gesture is
            // active and touch zones are still on; moves of a grabbing finger are not forwarded.
            if (id == _zone_touch_id && _zone_active && touch_zone) _scene->dispatch_scene_event(event, nullptr, false);
            break;
        // Any phase beyond the known ones ends the touch, as the platform only sends those last.
        default: _end(*event, touch_zone, no_accompany); break;
    }
}

void TouchController::_end(const TouchEvent& event, bool touch_zone, bool no_accompany) {
    const int64_t id = event.touch_id;
    // The slot is freed even if accompany was switched off after the grab. The scene is told to
    // stop following only while accompany is on.
    if (id == _accompany_touch_id) {
        if (!no_accompany) _scene->set_accompany_entity(false, nullptr, glm::mat4(1.0f));
        _accompany_touch_id = -1;
    }
    if (id == _zone_touch_id) {
        // The closing event passes true where begin and move pass false, and it goes out only
        // while touch zones are on. The slot is freed either way.
        if (touch_zone) {
            _scene->dispatch_scene_event(&event, nullptr, true);
            _zone_active = false;
        }
        _zone_touch_id = -1;
    }
}

void TouchController::_begin(const TouchEvent& event, bool touch_zone, bool no_accompany) {
    Entity* target = nullptr;
    if (!touch_zone) {
        // With touch zones off, the root entity stands for the whole scene as the target.
        target = _scene->get_root_entity();
        if (!target) return;
    } else {
        // Both slots busy: a third finger passes through untouched.
        if (_accompany_touch_id != -1 && _zone_touch_id != -1) return;
        if (!_ray_caster) return;
        const glm::vec2 point(event.x, event.y);
        HitResult hits;
        // Compat mode casts one screen ray; otherwise touch-zone hits are collected from the root.
        // Either way the hits are then sorted nearest first, so the nearest entity with a positive
        // touch-zone radius wins.
        if (_compat) {
            _ray_caster->hit_test(_ray_caster->ray_from_screen(point), &hits);
        } else {
            _ray_caster->collect_touch_zone_hits(_scene->get_root_entity(), &hits, point, true);
        }
        hits.sort_by_distance();
        for (const HitEntry& entry : hits.entries) {
            if (entry.entity && entry.entity->get_touch_zone_radius() > 0.0f) {
                target = entry.entity;
                break;
            }
        }
        // Nothing grabbable: the finger starts a scene gesture, but only if the zone slot is free.
        // The function returns either way, so this finger never grabs.
        if (!target) {
            if (_zone_touch_id == -1) {
                _scene->dispatch_scene_event(&event, nullptr, false);
                _zone_active = true;
                _zone_touch_id = event.touch_id;
            }
            return;
        }
    }
    // A target was found, but accompany is off or its slot is taken: the finger passes through.
    if (no_accompany || _accompany_touch_id != -1) return;
    // Following the camera needs the camera's view at the moment of the grab: without a
    // perspective camera there is nothing to follow, and the finger grabs nothing.
    CameraComponent* camera = _scene->find_active_camera(0);
    if (!camera) return;
    _accompany_touch_id = event.touch_id;
    _scene->set_accompany_entity(true, target, camera->get_view_matrix());
}

}  // namespace ae
