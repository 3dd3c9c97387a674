// An on-screen button drawn by a HUD entity of the scene: its name, its entity, its hit rectangle
// in screen pixels (origin top left) and the texture each of its looks shows. The scene's input
// controller owns it; the scene owns the entity. The screen size is read once, at construction.
#pragma once

#include <map>
#include <string>

#include "engine/rendering/geometry/rect.h"

namespace ae {

class Entity;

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
    void set_entity(Entity* entity) { _entity = entity; }
    Entity* get_entity() const { return _entity; }

    // Takes "normal", "active" and "hover"; other keys are ignored, and a look that already has a
    // texture keeps it. The current look does not change.
    void set_state_textures(const std::map<std::string, std::string>& textures);
    const std::map<int, std::string>& get_state_textures() const { return _state_textures; }

    // Position and size as ratios of the screen. The width is a ratio of the screen's height when
    // `height_relative` points at true (a width fitted to the texture's aspect), else of its width.
    void set_region(float x, float y, float width, float height, const bool* height_relative);
    const Rect& get_region() const { return _region; }

    int get_state() const { return _state; }
    int get_touch_id() const { return _touch_id; }
    float get_screen_width() const { return _screen_width; }
    float get_screen_height() const { return _screen_height; }

private:
    Entity* _entity = nullptr;
    float _screen_width;
    float _screen_height;
    Rect _region;
    int _state = BUTTON_NORMAL;
    int _touch_id = -1;
    std::string _name;
    std::map<int, std::string> _state_textures;
};

}  // namespace ae
