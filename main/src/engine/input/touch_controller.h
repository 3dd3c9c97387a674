// What one scene does with each raw touch, before its widgets and its script see it. A finger
// either grabs an entity that then follows the camera (the whole scene when touch zones are off,
// else the nearest entity with a touch zone under the finger), or, with touch zones on and nothing
// grabbable under it, becomes a scene gesture reported to the script as scene events. Each of the
// two slots serves one touch id at a time; other fingers pass through untouched.
#pragma once

#include <cstdint>

#include "engine/input/input_lifetime.h"

namespace ae {

class InputController;
class RayCaster;
class Scene;
class TouchEvent;

class TouchController {
public:
    // None is owned; each may be null, and a null scene leaves every slot free forever. `input` is
    // the scene's input controller, whose widgets get every touch.
    TouchController(Scene* scene, RayCaster* ray_caster, InputController* input = nullptr);
    TouchController(const TouchController&) = delete;
    TouchController& operator=(const TouchController&) = delete;

    // The scene's own handling, then every joystick and every button of its input controller, then
    // the script's touch handler.
    void on_touch(const TouchEvent* event);
    void handle_scene_touch(const TouchEvent* event);
    void notify_update_handler(const TouchEvent* event);

    // A script function kept for native callers; -1 (or any id below 0) switches it off.
    void set_update_handler(int function_id) { _handler_id = function_id < 0 ? -1 : function_id; }
    int get_update_handler() const { return _handler_id; }

    // Forgets scene, ray caster and input controller; nothing reaches them afterwards.
    void detach();

    // Touch ids are the platform's unsigned pointer ids, kept wider so that -1 (free) never equals one.
    int64_t get_accompany_touch_id() const { return _accompany_touch_id; }
    int64_t get_zone_touch_id() const { return _zone_touch_id; }
    bool is_zone_active() const { return _zone_active; }

private:
    void _begin(const TouchEvent& event, bool touch_zone, bool no_accompany);
    void _end(const TouchEvent& event, bool touch_zone, bool no_accompany);

    LifetimeNote<InputObjectKind> _lifetime{this, InputObjectKind::TouchController};
    Scene* _scene;
    RayCaster* _ray_caster;
    InputController* _input;
    int _handler_id = -1;
    int64_t _accompany_touch_id = -1;
    bool _zone_active = false;
    int64_t _zone_touch_id = -1;
    bool _compat = false;
};

}  // namespace ae
