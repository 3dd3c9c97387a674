#include "engine/input/joystick.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/world_host.h"

namespace ae {

Joystick::Joystick()
    : _response_region(0.0f, 0.0f, float(world_screen_width()), float(world_screen_height())),
      _screen_width(_response_region.width),
      _screen_height(_response_region.height) {}

void Joystick::set_response_region(float x, float y, float width, float height) {
    _response_region = Rect(x * _screen_width, y * _screen_height, width * _screen_width, height * _screen_height);
}

namespace {

glm::vec2 centre_of(const Rect& rect) { return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}; }

}  // namespace

void Joystick::set_outer_entity(Entity* entity) {
    if (entity) _outer_entity = entity->get_weak_ptr();
}

void Joystick::set_inner_entity(Entity* entity) {
    if (entity) _inner_entity = entity->get_weak_ptr();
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

void Joystick::on_touch(const TouchEvent* event) {
    if (!event) return;
    const glm::vec2 point(event->x, event->y);
    const int64_t id = event->touch_id;
    switch (event->phase) {
        case TOUCH_PHASE_BEGIN:
            if (!_response_region.contains(point.x, point.y) || _touch_id != -1) return;
            _touch_id = id;
            if (_relative) {
                _outer_rect.x = point.x - _outer_rect.width * 0.5f;
                _outer_rect.y = point.y - _outer_rect.height * 0.5f;
                _deflect(glm::vec2(0.0f));
            } else {
                _deflect(point - centre_of(_outer_rect));
            }
            break;
        case TOUCH_PHASE_MOVE:
            if (_touch_id != -1 && id == _touch_id) _deflect(point - centre_of(_outer_rect));
            break;
        // Any phase beyond the known ones ends the touch.
        default:
            if (id == _touch_id) _release();
            break;
    }
}

// The knob is held within the square of the base's radius on each axis, and pulled back along the
// finger's direction onto the circle once it leaves that square. A joystick without a base (radius
// 0) has no deflection to report, and a finger exactly at the centre none to normalise; both read
// 0 rather than dividing by nothing. A finger at a coordinate no screen has (NaN) moves nothing.
void Joystick::_deflect(const glm::vec2& d) {
    if (!(std::isfinite(d.x) && std::isfinite(d.y))) return;
    glm::vec2 v(0.0f);
    _offset = d;
    if (!(_radius > 0.0f)) {
        _offset = glm::vec2(0.0f);
    } else if (std::abs(d.x) > _radius || std::abs(d.y) > _radius) {
        // Scaled down first, so that a finger far off the screen does not overflow the length.
        const glm::vec2 scaled = d / std::max(std::abs(d.x), std::abs(d.y));
        v = scaled / glm::length(scaled);
        _offset = v * _radius;
    } else {
        v = d / _radius;
    }
    _update_visuals();
    if (v != _value) {
        _value = v;
        _notify_update_handler();
    }
}

void Joystick::_release() {
    _touch_id = -1;
    _offset = glm::vec2(0.0f);
    if (_relative && _back_to_origin) {
        _outer_rect.x = _origin.x;
        _outer_rect.y = _origin.y;
    }
    _update_visuals();
    if (_value != glm::vec2(0.0f)) {
        _value = glm::vec2(0.0f);
        _notify_update_handler();
    }
    MapData data;
    data.put_string("id", _name);
    data.put_string("type", "joystick_drag");
    ArBridge::get_instance()->send_message(AR_MSG_EVENT, data);
}

void Joystick::_update_visuals() const {
    if (!(_screen_width > 0.0f && _screen_height > 0.0f)) return;
    if (Entity* base = get_outer_entity()) {
        if (auto* hud = static_cast<HudComponent*>(base->get_hud())) {
            hud->set_screen_position(_outer_rect.x / _screen_width, _outer_rect.y / _screen_height);
        }
    }
    Entity* knob = get_inner_entity();
    auto* hud = knob ? static_cast<HudComponent*>(knob->get_hud()) : nullptr;
    if (!hud || _outer_rect.width <= 0.0f || _outer_rect.height <= 0.0f) return;
    const glm::vec2 centre = centre_of(_outer_rect);
    hud->set_screen_position((centre.x + _offset.x - _inner_rect.width * 0.5f - _outer_rect.x) / _outer_rect.width,
                             (centre.y + _offset.y - _inner_rect.height * 0.5f - _outer_rect.y) / _outer_rect.height);
}

void Joystick::_notify_update_handler() const {
    if (_update_handler < 0) return;
    if (LuaHandler* lua = world_lua_handler()) lua->invoke_lua_callback(_update_handler, "ff", double(_value.x), double(_value.y));
}

}  // namespace ae
