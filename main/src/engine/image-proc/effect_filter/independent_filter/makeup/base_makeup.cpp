/*
 * Provides drawing and animation for makeup layers. draw runs a fixed sequence: the layer's
 * bind_textures, set_uniforms and bind_buffers, then apply_blend, then one indexed triangle draw.
 * After the draw it unbinds buffers and textures and disables attributes, so the next program does
 * not inherit this layer's state. current_animation_frame picks the frame to show: it advances one
 * frame once more than _frame_interval processor ticks have passed, counts completed passes, and
 * reports the finish once after _repeat_count passes.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

#include <GLES2/gl2.h>

#include <utility>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_clock.h"
#include "engine/log/log.h"

namespace ae {
namespace {

// An endless sequence counts its passes without bound; the tally wraps long before it could
// overflow, and a sequence index never grows past this many frames.
constexpr int kRepeatTallyWrap = 5000;
constexpr int kFrameIndexWrap = 1000;

}  // namespace

// The material and frames are released, but _background is only cleared and never released.
BaseMakeUp::~BaseMakeUp() {
    delete _program;
    _release_texture(_material);
    _background = nullptr;
    _play_state = kPlaying;
    _release_frames();
}

void BaseMakeUp::draw() {
    // A program that could not be made leaves nothing to draw with: the layer counts as stopped.
    if (_play_state == kStopped || !_program) return;
    // If texture binding fails, the texture and attributes are cleaned up. If set_uniforms fails
    // below, draw returns without that cleanup.
    if (!bind_textures()) {
        glBindTexture(GL_TEXTURE_2D, 0);
        _disable_attributes();
        return;
    }
    if (!set_uniforms()) return;
    if (!bind_buffers()) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        _disable_attributes();
        return;
    }
    apply_blend();
    // Draws _index_count unsigned-int indices, starting at offset 0 of the element buffer bound by
    // bind_buffers.
    glDrawElements(GL_TRIANGLES, _index_count, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    _disable_attributes();
}

void BaseMakeUp::_disable_attributes() {
    // A layer may have enabled its own attribute before the draw (the eyebrow's thinned points);
    // left enabled, it would feed the next program's draw from this layer's buffer.
    for (int location : {_position_location, _texcoord_location, _extra_location}) {
        if (location >= 0) glDisableVertexAttribArray(location);
    }
}

// The count is a number of indices, not triangles.
void BaseMakeUp::set_index_buffer(unsigned buffer, int index_count) {
    _index_buffer = buffer;
    _index_count = index_count;
}

// The old frames are released before the new ones are taken over; the layer releases the new ones
// later.
void BaseMakeUp::set_animation_frames(std::vector<TextureObject*> frames) {
    _play_state = kPlaying;
    _release_frames();
    _frames = std::move(frames);
}

void BaseMakeUp::clear_animation_frames() {
    _play_state = kPlaying;
    _release_frames();
}

TextureObject* BaseMakeUp::current_animation_frame() {
    // A restart sets the index to -1 and clears the tally, so this call shows frame 0 with a fresh
    // timer.
    if (_play_state == kRestart) {
        _frame_index = -1;
        _play_state = kPlaying;
        _repeats_played = 0;
    } else if (_play_state == kFinished) {
        return _frame_at_index();
    }
    const int count = static_cast<int>(_frames.size());
    if (count == 0) return nullptr;
    if (count == 1) return _frames[0];
    const MakeupClock& clock = makeup_clock();
    // The first call shows frame 0 and starts the timer.
    if (_frame_index == -1) {
        _frame_index = 0;
        _last_frame_time = clock.processor_ticks();
        return _frames[0];
    }
    if (clock.processor_ticks() - _last_frame_time > _frame_interval) {
        ++_frame_index;
        // A pass is counted when the last frame is reached, not when it is left. With 3 frames the
        // index goes 0, 1, 2 and counts a pass at 2; the next step goes 3 % 3 = 0. With a
        // _repeat_count of 0 or less, or above 5000, the tally never matches, so the sequence
        // never finishes.
        if (_frame_index == count - 1) {
            ++_repeats_played;
            if (_repeats_played == _repeat_count) {
                _play_state = kFinished;
                // The handlers run now, inside this choice, and may replace the frames.
                notify_play_finished();
                return _frame_at_index();
            }
            if (_repeats_played == kRepeatTallyWrap) _repeats_played = 0;
        }
        _frame_index %= count;
        _last_frame_time = clock.processor_ticks();
    }
    // After the modulo, the index is below the frame count, so this wrap applies only to sequences
    // of more than 1000 frames.
    if (_frame_index == kFrameIndexWrap) _frame_index = 0;
    return _frame_at_index();
}

// Tells the script side that the sequence finished, sending the action id in a message that
// carries a fresh id from the bridge.
void BaseMakeUp::notify_play_finished() {
    MapData data;
    data.put_string("action_id", "makeup_filter_play_suc");
    ArBridge* bridge = ArBridge::get_instance();
    bridge->dispatch_message(AR_MSG_PLATFORM_TO_SCRIPT, bridge->get_message_id(), data, -1);
}

// Always returns true. Positions and texture coordinates are read as tightly packed pairs of
// floats.
bool BaseMakeUp::bind_buffers() {
    glBindBuffer(GL_ARRAY_BUFFER, _vertex_buffer);
    glEnableVertexAttribArray(_position_location);
    glVertexAttribPointer(_position_location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _texcoord_buffer);
    glEnableVertexAttribArray(_texcoord_location);
    glVertexAttribPointer(_texcoord_location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _index_buffer);
    return true;
}

// The current animation frame takes precedence over the static material; the method returns false
// when neither exists.
bool BaseMakeUp::bind_layer_texture() {
    TextureObject* texture = current_animation_frame();
    if (!texture) texture = _material;
    if (!texture) return false;
    // The material uses unit 1 and the background uses unit 0.
    _bind_texture(texture, 1, "material_texture");
    return true;
}

bool BaseMakeUp::_build_program(const std::string& vertex, const std::string& fragment) {
    // If the build fails, _program stays null and draw returns before doing anything.
    _program = GLProgram::create_by_shader_string(vertex, fragment);
    if (!_program) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "a makeup layer has no program and will not draw\n");
        return false;
    }
    _position_location = _program->get_attrib_location("position");
    _texcoord_location = _program->get_attrib_location("texcoord");
    return true;
}

void BaseMakeUp::_bind_texture(TextureObject* texture, int unit, const char* sampler) {
    glActiveTexture(GL_TEXTURE0 + unit);
    // Binds to the texture's own target and points the sampler uniform at the unit.
    glBindTexture(texture->attributes().target, texture->get_texture());
    _program->set_uniform_value(sampler, unit);
}

bool BaseMakeUp::_bind_background() {
    if (!_background) return false;
    _bind_texture(_background, 0, "camera_background");
    return true;
}

void BaseMakeUp::_blend(unsigned source, unsigned destination) {
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
}

void BaseMakeUp::_blend_separate(unsigned source, unsigned destination, unsigned source_alpha,
                                 unsigned destination_alpha) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(source, destination, source_alpha, destination_alpha);
}

// Takes a reference to the pointer so that the caller's pointer is set to null.
void BaseMakeUp::_release_texture(TextureObject*& texture) {
    if (texture) texture->release(true);
    texture = nullptr;
}

void BaseMakeUp::_release_frames() {
    for (TextureObject*& frame : _frames) _release_texture(frame);
    _frames.clear();
}

TextureObject* BaseMakeUp::_frame_at_index() {
    if (_frames.empty()) return nullptr;
    // An index outside the frame range is reset to 0.
    if (_frame_index < 0 || _frame_index >= static_cast<int>(_frames.size())) _frame_index = 0;
    return _frames[_frame_index];
}

}  // namespace ae
