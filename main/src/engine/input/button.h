// An on-screen button drawn by a HUD entity of the scene: its name, its entity, its hit rectangle
// in screen pixels (origin top left) and the texture each of its looks shows. The scene's input
// controller owns it; the scene owns the entity, which the button holds weakly, so a script that
// removes it leaves a button that changes no look and calls no handler. The screen size is read
// once, at construction.
//
// Touches drive three looks: a touch that begins on a free button makes it active until that touch
// ends (wherever it moves); a free touch that slides onto it makes it hover until it slides off or
// ends. Every change shows the look's texture and calls the node's "button_state_changed" handler
// with the look's word.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/rendering/geometry/rect.h"

namespace ae {

class Entity;
class TouchEvent;

enum ButtonState : int {
    BUTTON_NORMAL = 0,
    BUTTON_ACTIVE = 1,
    BUTTON_HOVER = 2,
};

class Button {
public:
    Button();

    void set_name(const std::string& name) { _name = name; }
    const std::string& get_name() const { return _name; }
    // Null (or a removed entity) leaves the button without one.
    void set_entity(Entity* entity);
    Entity* get_entity() const { return _entity.lock().get(); }
    void set_visible(bool visible);
    bool is_visible() const;

    // Takes "normal", "active" and "hover"; other keys are ignored, and a look that already has a
    // texture keeps it. The current look does not change.
    void set_state_textures(const std::map<std::string, std::string>& textures);
    const std::map<int, std::string>& get_state_textures() const { return _state_textures; }

    // Position and size as ratios of the screen. The width is a ratio of the screen's height when
    // `height_relative` points at true (a width fitted to the texture's aspect), else of its width.
    void set_region(float x, float y, float width, float height, const bool* height_relative);
    const Rect& get_region() const { return _region; }

    void on_touch(const TouchEvent* event);

    int get_state() const { return _state; }
    // The platform's unsigned pointer id, kept wider so that -1 (none) never equals one.
    int64_t get_touch_id() const { return _touch_id; }
    float get_screen_width() const { return _screen_width; }
    float get_screen_height() const { return _screen_height; }

private:
    void _change_state(int state, int64_t touch_id);
    void _apply_state_texture(int state) const;
    void _notify_state_changed(int state) const;

    std::weak_ptr<Entity> _entity;
    float _screen_width;
    float _screen_height;
    Rect _region;
    int _state = BUTTON_NORMAL;
    int64_t _touch_id = -1;
    std::string _name;
    std::map<int, std::string> _state_textures;
};

}  // namespace ae
