/*
 * Paints a finger track by feeding each frame's output back as the next frame's input. Touch
 * properties only record positions and a stroke state, which draw passes to the shader as
 * uniforms. prepare_framebuffer swaps two pooled textures, so one frame's output becomes the input
 * of the next. After each draw, _take_last makes the next position update start its segment from
 * the position the frame just drew.
 */
#include "engine/image-proc/track/track_filter.h"

#include "engine/context/context.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/track/track_shaders.h"

namespace ae {

TrackFilter* TrackFilter::create() { return create_initialised_filter<TrackFilter>(); }

TrackFilter::~TrackFilter() { release_track_textures(); }

// The uniform locations are looked up only when the program exists; otherwise they stay at -1.
bool TrackFilter::init() {
    init_with_fragment_shader_string(track_fragment_shader(), 1);
    if (_program) {
        int* locations[] = {&_curr_position_location, &_last_position_location, &_init_location,
                            &_touch_state_location,   &_width_location,         &_height_location,
                            &_track_width_location,   &_fade_speed_location};
        const char* names[] = {"u_curr_position", "u_last_position", "u_init",        "u_touch_state",
                               "u_width",         "u_height",        "u_track_width", "u_fade_speed"};
        // The two arrays are parallel: each name fills the location at the same index.
        for (size_t i = 0; i < std::size(names); ++i) *locations[i] = _program->get_uniform_location(names[i]);
    }
    register_property<Vector2>("u_curr_position", Vector2(-1.0f, -1.0f), "Current position of touch event",
                               [this](Vector2& value) { _on_position(value); });
    register_property<std::string>("touch_state", "", "Is this a start of the touch event", [this](std::string& value) {
        if (value == "touch_end") _end_touch();
    });
    register_property<Vector2>("screen_size", Vector2(0.0f, 0.0f), "Size of the touch window", [this](Vector2& value) {
        const int width = static_cast<int>(value.x);
        const int height = static_cast<int>(value.y);
        if (width <= 0 || height <= 0) return;
        _screen_width = width;
        _screen_height = height;
    });
    // Touch positions are divided by it; a screen is never larger.
    set_property_range("screen_size", 0, 16384);
    // The filter feeds its own input with the previous frame, so it never waits for a source.
    set_input_texture_object(nullptr, true, ROTATION_NONE, 0);
    return true;
}

// The divisions rely on a positive screen size, which the defaults of 720x1280 and the screen_size
// setter (it ignores values that are not positive) keep. Example: on a 1080x2400 screen the screen
// aspect is 2.22 and the track aspect is 1.78, so scale.y is 1.25. A touch at y = 0 then maps to
// (0 - 0.5) * 1.25 + 0.5 = -0.125, above the track.
void TrackFilter::map_touch_position(Vector2& position) const {
    position.x /= static_cast<float>(_screen_width);
    position.y /= static_cast<float>(_screen_height);
    const float screen_aspect = static_cast<float>(_screen_height) / static_cast<float>(_screen_width);
    const float track_aspect = static_cast<float>(kTrackHeight) / static_cast<float>(kTrackWidth);
    Vector2 scale(1.0f, 1.0f);
    if (track_aspect < screen_aspect) {
        scale.y = screen_aspect / track_aspect;
    } else {
        scale.x = track_aspect / screen_aspect;
    }
    position.x = (position.x - 0.5f) * scale.x + 0.5f;
    position.y = (position.y - 0.5f) * scale.y + 0.5f;
}

void TrackFilter::_on_position(const Vector2& screen_position) {
    Vector2 mapped = screen_position;
    map_touch_position(mapped);
    // Updates between two frames all start from the position of the last frame drawn, so the
    // segment reaches from there to the newest position.
    if (_take_last) {
        _last_position = _current_position;
        _take_last = false;
    }
    _current_position = mapped;
    // (-1, -1) means "no position"; it is the starting value and _end_touch sets it again.
    const bool no_last = _last_position.x == -1.0f && _last_position.y == -1.0f;
    const bool same = _last_position.x == _current_position.x && _last_position.y == _current_position.y;
    // The first position after a touch ends draws nothing. The next different position draws the
    // first segment with both caps, and later ones continue the stroke. A repeated position draws
    // nothing.
    if (no_last) {
        _touch_state = NO_STROKE;
    } else if (same || _moved) {
        _touch_state = same ? NO_STROKE : CONTINUE_STROKE;
    } else {
        _touch_state = FIRST_SEGMENT;
        _moved = true;
    }
    // Until the first position arrives, the shader clears the track each frame.
    _init = false;
}

void TrackFilter::_end_touch() {
    _moved = false;
    _last_position.set(-1.0f, -1.0f);
    _current_position.set(-1.0f, -1.0f);
}

void TrackFilter::release_track_textures() {
    for (TextureObject*& texture : _track_textures) {
        if (texture) texture->release(true);
        texture = nullptr;
    }
}

// The two textures are fetched on the first frame only. Example: frame 1 writes texture 0 and
// reads texture 1; frame 2 writes texture 1 and reads texture 0, which holds frame 1's strokes.
void TrackFilter::prepare_framebuffer() {
    if (_reallocate) {
        release_track_textures();
        TexturePool* pool = Context::get_instance()->get_texture_pool();
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        for (TextureObject*& texture : _track_textures) texture = pool->fetch_object(kTrackWidth, kTrackHeight, &attributes);
        _reallocate = false;
    }
    TextureObject* output = _track_textures[_ping_pong_index];
    // When the pool gave no texture, the frame's framebuffer is not set up at all.
    if (!output) return;
    // The filter's output keeps its own reference to the texture, and the reference from the
    // previous frame is given up.
    output->retain();
    if (_texture_object) _texture_object->release(true);
    _texture_object = output;
    _ping_pong_index = 1 - _ping_pong_index;
    set_input_texture_object(_track_textures[_ping_pong_index], true, ROTATION_NONE, 0);
    Filter::prepare_framebuffer();
}

void TrackFilter::draw() {
    _program->set_uniform_value(_init_location, _init ? 1 : 0);
    _program->set_uniform_value(_touch_state_location, _touch_state);
    _program->set_uniform_value(_curr_position_location, _current_position);
    _program->set_uniform_value(_last_position_location, _last_position);
    _program->set_uniform_value(_width_location, kTrackWidth);
    _program->set_uniform_value(_height_location, kTrackHeight);
    // The radius is a fraction of the track's width; the shader multiplies it by the width in
    // texels.
    _program->set_uniform_value(_track_width_location, _stroke_radius);
    _program->set_uniform_value(_fade_speed_location, _fade_speed);
    Filter::draw();
    // Any position update until the next frame now starts from the position just drawn.
    _take_last = true;
}

}  // namespace ae
