#include "engine/input/button.h"

#include "engine/system/world/world_host.h"

namespace ae {

Button::Button() : _screen_width(float(world_screen_width())), _screen_height(float(world_screen_height())) {}

void Button::set_state_textures(const std::map<std::string, std::string>& textures) {
    static const std::pair<const char*, int> k_looks[] = {
        {"normal", BUTTON_NORMAL}, {"hover", BUTTON_HOVER}, {"active", BUTTON_ACTIVE}};
    for (const auto& look : k_looks) {
        const auto found = textures.find(look.first);
        if (found != textures.end()) _state_textures.emplace(look.second, found->second);
    }
}

void Button::set_region(float x, float y, float width, float height, const bool* height_relative) {
    const float width_reference = height_relative && *height_relative ? _screen_height : _screen_width;
    _region = Rect(x * _screen_width, y * _screen_height, width * width_reference, height * _screen_height);
}

}  // namespace ae
