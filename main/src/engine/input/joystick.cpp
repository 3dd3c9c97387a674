#include "engine/input/joystick.h"

#include <algorithm>

#include "engine/system/world/world_host.h"

namespace ae {

Joystick::Joystick()
    : _response_region(0.0f, 0.0f, float(world_screen_width()), float(world_screen_height())),
      _screen_width(_response_region.width),
      _screen_height(_response_region.height) {}

void Joystick::set_response_region(float x, float y, float width, float height) {
    _response_region = Rect(x * _screen_width, y * _screen_height, width * _screen_width, height * _screen_height);
}

void Joystick::set_outer_entity(Entity* entity) {
    if (entity) _outer_entity = entity;
}

void Joystick::set_inner_entity(Entity* entity) {
    if (entity) _inner_entity = entity;
}

void Joystick::set_outer_geometry(float x, float y, float width, float height) {
    const float side = std::max(width * _screen_width, height * _screen_height);
    _outer_rect = Rect(x * _screen_width, y * _screen_height, side, side);
    _radius = side * 0.5f;
    _origin = glm::vec2(_outer_rect.x, _outer_rect.y);
}

void Joystick::set_inner_geometry(float x, float y, float width, float height) {
    const float side = std::max(_outer_rect.width * width, _outer_rect.height * height);
    _inner_rect = Rect(_outer_rect.x + x * _outer_rect.width, _outer_rect.y + y * _outer_rect.height, side, side);
}

}  // namespace ae
