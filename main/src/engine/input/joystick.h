// An on-screen joystick: a square base (the outer entity) and a knob (the inner entity), both HUD
// entities of the scene, placed in screen pixels (origin top left) from ratios of the screen and of
// the base. The scene's input controller owns it; the scene owns the entities, which the joystick
// holds weakly, so one a script removes is never placed again. The screen size is read once, at
// construction.
//
// A touch that begins in the response region takes the joystick until it ends: the knob follows
// the finger within the base's radius, the script's update handler gets the deflection (-1..1 per
// axis along the radius) on every change, and each release tells the platform (message 1801,
// "joystick_drag").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/input/input_lifetime.h"
#include "engine/rendering/geometry/rect.h"

namespace ae {

class Entity;
class TouchEvent;

class Joystick {
public:
    Joystick();

    void set_name(const std::string& name) { _name = name; }
    const std::string& get_name() const { return _name; }

    // The base jumps under the finger where a touch begins.
    void set_relative(bool relative) { _relative = relative; }
    bool is_relative() const { return _relative; }
    // In relative mode, the base returns to its configured place when the touch ends.
    void set_relative_back_origin(bool back) { _back_to_origin = back; }
    bool is_relative_back_origin() const { return _back_to_origin; }

    // Where a touch may take the joystick, in ratios of the screen; the whole screen by default.
    void set_response_region(float x, float y, float width, float height);
    const Rect& get_response_region() const { return _response_region; }

    // A null entity is ignored.
    void set_outer_entity(Entity* entity);
    void set_inner_entity(Entity* entity);
    Entity* get_outer_entity() const { return _outer_entity.lock().get(); }
    Entity* get_inner_entity() const { return _inner_entity.lock().get(); }

    // The base: position and size in ratios of the screen; a square of the larger side.
    void set_outer_geometry(float x, float y, float width, float height);
    // The knob at rest: position and size in ratios of the base; after the base's geometry.
    void set_inner_geometry(float x, float y, float width, float height);
    const Rect& get_outer_rect() const { return _outer_rect; }
    const Rect& get_inner_rect() const { return _inner_rect; }
    float get_radius() const { return _radius; }
    const glm::vec2& get_origin() const { return _origin; }

    void on_touch(const TouchEvent* event);
    // A script function kept for native callers, called with the value's two numbers; -1 for none.
    void set_update_handler(int function_id) { _update_handler = function_id; }
    int get_update_handler() const { return _update_handler; }

    const glm::vec2& get_value() const { return _value; }
    // Knob centre minus base centre, in pixels.
    const glm::vec2& get_offset() const { return _offset; }
    // The platform's unsigned pointer id, kept wider so that -1 (none) never equals one.
    int64_t get_touch_id() const { return _touch_id; }
    float get_screen_width() const { return _screen_width; }
    float get_screen_height() const { return _screen_height; }

private:
    void _deflect(const glm::vec2& d);
    void _release();
    void _update_visuals() const;
    void _notify_update_handler() const;

    LifetimeNote<InputObjectKind> _lifetime{this, InputObjectKind::Joystick};
    std::weak_ptr<Entity> _inner_entity;
    std::weak_ptr<Entity> _outer_entity;
    Rect _outer_rect;
    Rect _inner_rect;
    Rect _response_region;
    glm::vec2 _origin{0.0f};
    glm::vec2 _offset{0.0f};
    glm::vec2 _value{0.0f};
    float _screen_width;
    float _screen_height;
    bool _relative = false;
    bool _back_to_origin = false;
    float _radius = 0.0f;
    int64_t _touch_id = -1;
    int _update_handler = -1;
    std::string _name;
};

}  // namespace ae
