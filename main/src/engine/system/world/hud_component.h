// Keeps its entity placed and sized on the screen for head-up elements drawn by the scene's
// orthographic camera: positions are ratios of the screen (0..1 from the left and from the top),
// sizes ratios of the screen's width or height, optionally following the aspect of the texture
// the entity's mesh shows. Every frame a layout turns the settings into the entity's position and
// scale; the layout's kind is chosen at the first frame and never changes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/system/world/component_with_data.h"
#include "engine/system/world/layout.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class HudComponent : public Component<cproto::HudComponentData> {
public:
    using Component::Component;

    void release() override;
    void apply_data() override;
    void write_back() override;
    void update(float rate) override;

    // The scene's half extents (its orthographic camera spans -a..a and -b..b), so the HUD keeps
    // twice each. Each from 0 to k_max_half_screen; anything else is refused with a log line.
    static constexpr int k_max_half_screen = 1 << 15;
    void set_screen_size(int a, int b);
    void set_screen_position(float x, float y) {
        position_x = x;
        position_y = y;
    }
    void set_depth(float value) { depth = value; }
    void set_scale_screen_ratio(float wr, float hr) {
        width_ratio = wr;
        height_ratio = hr;
    }
    void set_keep_aspect(bool keep) { keep_aspect = keep; }

    // The per-frame steps without the layout's creation and the copy of the settings into it.
    void resize_layout();
    void place_layout();
    void apply_layout();

    const Layout* get_layout() const { return _layout.get(); }

    bool display = false;
    // Set for a "hudElement" node, which draws on the canvas primitive.
    bool element = false;
    bool left_top_anchor = false;
    float position_x = 0.0f;
    float position_y = 0.0f;
    float depth = 19000.0f;
    bool screen_ratio = false;
    float object_width = 1.0f;
    float object_height = 1.0f;
    float width_ratio = 1.0f;
    float height_ratio = 1.0f;
    bool keep_aspect = false;
    // Computed by the layout; children read them as their reference size.
    int32_t pixel_width = 0;
    int32_t pixel_height = 0;
    int32_t screen_width = 0;
    int32_t screen_height = 0;

private:
    std::unique_ptr<Layout> _layout;
};

}  // namespace ae
