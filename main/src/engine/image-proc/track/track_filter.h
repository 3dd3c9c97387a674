// Paints the track of a finger over the screen into a texture that persists from frame to frame: a
// stroke of constant width with round ends joins the previous and the current touch position, and
// the strokes accumulate. The output is black with the stroke coverage in alpha. Two textures of a
// fixed track size alternate as the output and as the previous frame's input.
//
// Touches arrive as properties, on the caller's thread; the frame reads them on the render thread.
#pragma once

#include <vector>

#include "engine/filter_framework/filter.h"
#include "engine/math/vector2.h"

namespace ae {

class TrackFilter : public Filter {
public:
    TrackFilter() = default;
    enum TouchState : int {
        NO_STROKE = 0,
        CONTINUE_STROKE = 1,
        FIRST_SEGMENT = 2,
    };
    static constexpr int kTrackWidth = 360;
    static constexpr int kTrackHeight = 640;

    // Null only when allocation fails; render context current.
    static TrackFilter* create();
    ~TrackFilter() override;

    bool init();
    void prepare_framebuffer() override;
    void draw() override;

    // Screen pixels to track coordinates (0 to 1 across the track), in place: the screen is fitted
    // over the track keeping its aspect, so a taller screen reaches past the track's top and bottom.
    void map_touch_position(Vector2& position) const;
    void release_track_textures();

    int touch_state() const { return _touch_state; }
    const Vector2& current_position() const { return _current_position; }
    const Vector2& last_position() const { return _last_position; }

private:
    void _on_position(const Vector2& screen_position);
    void _end_touch();

    int _curr_position_location = -1;
    int _last_position_location = -1;
    int _init_location = -1;
    int _touch_state_location = -1;
    int _width_location = -1;
    int _height_location = -1;
    int _track_width_location = -1;
    int _fade_speed_location = -1;
    Vector2 _current_position{-1.0f, -1.0f};
    Vector2 _last_position{-1.0f, -1.0f};
    bool _init = true;
    int _touch_state = NO_STROKE;
    bool _moved = false;
    int _screen_width = 720;
    int _screen_height = 1280;
    float _stroke_radius = 0.08f;  // a fraction of the track width
    float _fade_speed = 0.0f;
    bool _take_last = true;
    bool _reallocate = true;
    int _ping_pong_index = 0;
    std::vector<TextureObject*> _track_textures{nullptr, nullptr};
};

}  // namespace ae
