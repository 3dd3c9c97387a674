/*
 * Draws the blush layer in one of three shader modes, which bind_textures picks each draw from
 * what is loaded. With only a material texture, the camera frame is multiplied by it. A sequence
 * frame, once present, overrides that mode: it is drawn alone, or over a multiplied sequence
 * background. current_sequence_frame steps through the owned frame list on the wall clock, and
 * reset_sequence hands every frame and the background back to the pool. All shader outputs are
 * premultiplied, which is what apply_blend's ONE / ONE_MINUS_SRC_ALPHA expects.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/cheeks_makeup.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>

#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_clock.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

// Values match the u_makeup_type branches in the shader: 0 multiplies, 2 shows the sequence alone,
// and any other value takes the sequence-over-image branch.
enum CheeksType : int {
    kMultiplied = 0,
    // The shader composes the two parts as "over" in alpha: a1 + a2 - a1*a2, so two halves at 0.5
    // each give 0.75.
    kSequenceOverImage = 1,
    kSequenceAlone = 2,
};

// Every output is premultiplied.
const char* const kCheeksFragment = R"(
uniform sampler2D camera_background;
uniform sampler2D material_texture;
uniform sampler2D sequence_texture;
uniform sampler2D seq_bg_texture;
uniform float u_makeup_opacity;
uniform int u_makeup_type;
varying vec2 uv;
varying vec2 background_texcoord;
void main() {
    vec4 bg = texture2D(camera_background, background_texcoord);
    float o = u_makeup_opacity;
    if (u_makeup_type == 0) {
        vec4 m = texture2D(material_texture, uv);
        float a = m.a * o;
        gl_FragColor = vec4(bg.rgb * m.rgb * a, a);
    } else if (u_makeup_type == 2) {
        vec4 q = texture2D(sequence_texture, uv);
        float a = q.a * o;
        gl_FragColor = vec4(q.rgb * a, a);
    } else {
        vec4 m = texture2D(seq_bg_texture, uv);
        float a1 = m.a * o;
        vec3 c1 = bg.rgb * m.rgb;
        vec4 q = texture2D(sequence_texture, uv);
        float a2 = q.a * o;
        vec3 c2 = q.rgb;
        gl_FragColor = vec4(c1 * a1 + c2 * a2 - c1 * a1 * a2, a1 + a2 - a1 * a2);
    }
}
)";

}  // namespace

// A count of -1 releases everything but leaves _sequence_count as it was.
CheeksMakeUp::~CheeksMakeUp() { reset_sequence(-1); }

void CheeksMakeUp::init_program() {
    // The fragment is appended after the common blend helpers, so it can call them.
    _build_program(makeup_shaders::kStandardVertex, std::string(makeup_shaders::kCommonBlends) + kCheeksFragment);
}

TextureObject* CheeksMakeUp::current_sequence_frame() {
    if (_sequence.empty()) return nullptr;
    const MakeupClock& clock = makeup_clock();
    // This is the first call since a reset: show frame 0 and start timing from now.
    if (!_current_frame) {
        _sequence_time = clock.wall_milliseconds();
        return _current_frame = _sequence[0];
    }
    // The frame changes only once the elapsed time exceeds the interval. With an interval of 100
    // and a frame shown at 1000 ms, it holds through 1100 ms and advances at 1101 ms.
    if (clock.wall_milliseconds() - _sequence_time <= _sequence_interval) return _current_frame;
    // The current frame's index is found by a linear search, and the next index wraps around. With
    // 3 frames and index 2, (2 + 1) % 3 gives frame 0.
    const size_t at = std::find(_sequence.begin(), _sequence.end(), _current_frame) - _sequence.begin();
    _sequence_time = clock.wall_milliseconds();
    return _current_frame = _sequence[(at + 1) % _sequence.size()];
}

void CheeksMakeUp::reset_sequence(int count) {
    // The sequence background is released here too, so any reset also drops the texture loaded
    // through the sequence background path.
    _release_texture(_sequence_background);
    for (TextureObject*& frame : _sequence) _release_texture(frame);
    _sequence.clear();
    // The frame last shown has just gone back to the pool with the others.
    _current_frame = nullptr;
    // Negative counts, as used by the destructor, empty the list but keep the stored count.
    if (count >= 0) _sequence_count = count;
}

void CheeksMakeUp::set_sequence_interval(int milliseconds) {
    // An interval of 0 or less leaves the previous interval in place.
    if (milliseconds > 0) _sequence_interval = milliseconds;
}

void CheeksMakeUp::add_sequence_frame(TextureObject* texture) {
    // Rejected textures are not stored, so the list never holds null or the same texture twice.
    if (!texture || std::find(_sequence.begin(), _sequence.end(), texture) != _sequence.end()) return;
    _sequence.push_back(texture);
}

// Returns false if the background can't bind or if neither a material nor a sequence frame exists.
// A sequence frame overwrites the multiply mode set just below, even when a material is bound.
bool CheeksMakeUp::bind_textures() {
    if (!_bind_background()) return false;
    bool bound = false;
    if (_material) {
        _bind_texture(_material, 1, "material_texture");
        _program->set_uniform_value("u_makeup_type", kMultiplied);
        bound = true;
    }
    // This call may also advance the sequence, so it runs once per bind.
    TextureObject* frame = current_sequence_frame();
    if (!frame) return bound;
    _bind_texture(frame, 2, "sequence_texture");
    // Without a sequence background, only the sequence frame over the camera image is drawn.
    if (!_sequence_background) {
        _program->set_uniform_value("u_makeup_type", kSequenceAlone);
        return true;
    }
    _bind_texture(_sequence_background, 3, "seq_bg_texture");
    _program->set_uniform_value("u_makeup_type", kSequenceOverImage);
    return true;
}

bool CheeksMakeUp::set_uniforms() {
    // Opacity is applied inside the shader, to every alpha the shader produces.
    _program->set_uniform_value("u_makeup_opacity", _opacity);
    return true;
}

bool CheeksMakeUp::apply_blend() {
    // This premultiplied "over" blend relies on the shader having already scaled rgb by alpha.
    _blend(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

}  // namespace ae
