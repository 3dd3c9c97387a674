// An on-screen joystick: a square base (the outer entity) and a knob (the inner entity), both HUD
// entities of the scene, placed in screen pixels (origin top left) from ratios of the screen and of
// the base. The scene's input controller owns it; the scene owns the entities. The screen size is
// read once, at construction.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/rendering/geometry/rect.h"

namespace ae {

class Entity;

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
    Entity* get_outer_entity() const { return _outer_entity; }
    Entity* get_inner_entity() const { return _inner_entity; }

    // The base: position and size in ratios of the screen; a square of the larger side.
    void set_outer_geometry(float x, float y, float width, float height);
    // The knob at rest: position and size in ratios of the base; after the base's geometry.
    void set_inner_geometry(float x, float y, float width, float height);
    const Rect& get_outer_rect() const { return _outer_rect; }
    const Rect& get_inner_rect() const { return _inner_rect; }
    float get_radius() const { return _radius; }
    const glm::vec2& get_origin() const { return _origin; }

    const glm::vec2& get_value() const { return _value; }
    int get_touch_id() const { return _touch_id; }
    float get_screen_width() const { return _screen_width; }
    float get_screen_height() const { return _screen_height; }

private:
    Entity* _inner_entity = nullptr;
    Entity* _outer_entity = nullptr;
    Rect _outer_rect;
    Rect _inner_rect;
    Rect _response_region;
    glm::vec2 _origin{0.0f};
    glm::vec2 _value{0.0f};
    float _screen_width;
    float _screen_height;
    bool _relative = false;
    bool _back_to_origin = false;
    float _radius = 0.0f;
    int _touch_id = -1;
    std::string _name;
};

}  // namespace ae
