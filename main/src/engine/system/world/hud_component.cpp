/*
 * Copies HUD settings between the stored data and the fields, and each frame feeds the screen and
 * object sizes to a layout that scales and places the entity. Resize runs before place because a
 * left-top layout offsets its position by the width and height that resize computed.
 */
#include "engine/system/world/hud_component.h"

#include "engine/log/log.h"

namespace ae {

void HudComponent::release() { _layout.reset(); }

void HudComponent::apply_data() {
    const auto data = get_data().asReader();
    display = data.getDisplay();
    position_x = data.getMarginLeft();
    position_y = data.getMarginTop();
    depth = data.getDepth();
    screen_ratio = data.getScreenRatio();
    object_width = data.getObjectWidthPx();
    object_height = data.getObjectHeightPx();
    width_ratio = data.getSceenWidhtRatio();
    height_ratio = data.getSceenHeightRatio();
}

void HudComponent::write_back() {
    auto data = get_data();
    data.setDisplay(display);
    data.setMarginLeft(position_x);
    data.setMarginTop(position_y);
    data.setDepth(depth);
    data.setScreenRatio(screen_ratio);
    data.setObjectWidthPx(object_width);
    data.setObjectHeightPx(object_height);
    data.setSceenWidhtRatio(width_ratio);
    data.setSceenHeightRatio(height_ratio);
}

// Halves are checked before doubling, so twice k_max_half_screen still fits the int32 fields; 400
// x 300 stores 800 x 600.
void HudComponent::set_screen_size(int a, int b) {
    if (a < 0 || b < 0 || a > k_max_half_screen || b > k_max_half_screen) {
        print_log(LEVEL_ERROR, MODULE_DEFAULT, "hud screen size %d x %d refused: each half from 0 to %d", a, b,
                  k_max_half_screen);
        return;
    }
    screen_width = 2 * a;
    screen_height = 2 * b;
}

// The layout's kind is fixed by left_top_anchor at the first update; values from later setter
// calls reach the layout here each frame.
void HudComponent::update(float) {
    if (!_layout) {
        if (left_top_anchor) {
            _layout = std::make_unique<LeftTopLayout>();
        } else {
            _layout = std::make_unique<SceenCenterLayout>();
        }
    }
    _layout->screen_width = screen_width;
    _layout->screen_height = screen_height;
    _layout->object_width = object_width;
    _layout->object_height = object_height;
    _layout->depth = depth;
    apply_layout();
}

void HudComponent::resize_layout() {
    // Without screen_ratio no size is computed, so the entity's scale is left as it is.
    if (_layout && screen_ratio) _layout->resize(*get_entity(), keep_aspect, width_ratio, height_ratio);
}

void HudComponent::place_layout() {
    // A left-top anchored element is placed even while display is off.
    if (_layout && (display || left_top_anchor)) _layout->place(*get_entity(), position_x, position_y);
}

void HudComponent::apply_layout() {
    resize_layout();
    place_layout();
}

}  // namespace ae
