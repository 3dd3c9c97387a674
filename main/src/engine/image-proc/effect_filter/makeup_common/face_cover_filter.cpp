/*
 * Tones up the face by drawing a face-cover mesh over a copy of the frame, blending each pixel
 * towards a blurred frame (or towards colours rebuilt from guided coefficients) by the mask's red,
 * green and blue regions. init compiles the shader, makes three GL buffers, registers the
 * properties and uploads the mesh indices and texture coordinates once. Each frame runs
 * prepare_framebuffer, prepare_textures, prepare_vertices and draw in that order, sharing the
 * _ready flag. Any step that clears _ready makes the later steps return at once, so nothing is
 * drawn and the output keeps input 1 as it came.
 */
#include "engine/image-proc/effect_filter/makeup_common/face_cover_filter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/base/data/landmark.h"
#include "engine/filter_framework/blend_state.h"
#include "engine/filter_framework/pooled_framebuffer.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_debug.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"
#include "engine/log/log.h"

namespace ae {
namespace {

// toneup lifts o by (b - o) * value_1 + value_2 * b, clamped to 0..max_clamp and capped at 1, then
// mixes by k. With the default curve (1.5, 0.05, 0.3), o = 0.5 and b = 0.6 give a lift of 0.15 +
// 0.03 = 0.18, so t = 0.68; k = 0.5 then gives 0.59.
const char* const kCoverFragment = R"(
precision highp float;
varying vec2 uv;
varying vec2 background_texcoord;
uniform sampler2D camera_background;
uniform sampler2D blur_camera_background;
uniform sampler2D mask_texture;
uniform float u_intensity_red;
uniform float u_intensity_green;
uniform float u_intensity_blue;
uniform float u_toneup_value_1;
uniform float u_toneup_value_2;
uniform float u_toneup_max_clamp;
uniform float u_head_yaw;
uniform float u_blur_type;
const float YAW_ANGLE = 28.0;

vec3 toneup(vec3 o, vec3 b, float k) {
    vec3 t = min(o + clamp((b - o) * u_toneup_value_1 + u_toneup_value_2 * b, 0.0, u_toneup_max_clamp), 1.0);
    return mix(o, t, k);
}

void main() {
    vec4 bg = texture2D(camera_background, background_texcoord);
    vec4 bl = texture2D(blur_camera_background, background_texcoord);
    // Guided coefficients become the smoothed colour.
    if (u_blur_type < 0.99) bl.rgb = bl.a * bg.rgb + bl.rgb;
    vec4 m = texture2D(mask_texture, uv);
    vec4 result = bg;
    bool turned_away = (u_head_yaw > YAW_ANGLE && uv.x > 0.5) || (u_head_yaw < -YAW_ANGLE && uv.x < 0.5);
    if (!turned_away) {
        // Each region starts again from the frame: where regions overlap, the last one decides.
        if (m.r > 0.05 && u_intensity_red > 0.0) result.rgb = toneup(bg.rgb, bl.rgb, m.r * u_intensity_red);
        if (m.g > 0.05 && u_intensity_green > 0.0) result.rgb = toneup(bg.rgb, bl.rgb, m.g * u_intensity_green);
        if (m.b > 0.05 && u_intensity_blue > 0.0) result.rgb = toneup(bg.rgb, bl.rgb, m.b * u_intensity_blue);
    }
    gl_FragColor = result;
}
)";

// The sampler uniform must name the same unit that glActiveTexture selected, and the texture is
// bound on its own target rather than an assumed 2D one.
void bind_unit(GLProgram& program, int unit, TextureObject* texture, const char* sampler) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(texture->attributes().target, texture->get_texture());
    program.set_uniform_value(sampler, unit);
}

}  // namespace

FaceCoverFilter* FaceCoverFilter::create() { return create_initialised_filter<FaceCoverFilter>(); }

// Buffer names still 0 were never generated, because init returned before glGenBuffers, so only
// non-zero names are deleted.
FaceCoverFilter::~FaceCoverFilter() {
    for (unsigned& buffer : _buffers) {
        if (buffer) glDeleteBuffers(1, &buffer);
    }
    if (_mask) _mask->release(true);
}

// Without a program the attribute locations stay -1, and prepare_vertices then refuses every
// frame. The buffers must exist before _init_mesh, which fills two of them.
bool FaceCoverFilter::init() {
    if (!init_with_shader_string(makeup_shaders::kStandardVertex, kCoverFragment)) return false;
    if (_program) {
        _position_attribute = _program->get_attrib_location("position");
        _tex_coord_attribute = _program->get_attrib_location("texcoord");
    }
    _input_count = 3;
    glGenBuffers(3, _buffers);
    register_property("debug_draw_mode", 0, "debug_draw_mode", [this](int& mode) { set_debug_draw_mode(mode); });
    register_property<float>("intensity_red", 1.0f, "intensity_red", [this](float& v) { set_intensity_red(v); });
    register_property<float>("intensity_green", 1.0f, "intensity_green",
                             [this](float& v) { set_intensity_green(v); });
    register_property<float>("intensity_blue", 1.0f, "intensity_blue", [this](float& v) { set_intensity_blue(v); });
    register_property<std::string>("mask_texture_path", std::string(), "mask_texture_path",
                                   [this](std::string& path) { set_mask_texture_path(path); });
    _init_mesh();
    set_is_enable(1);
    return true;
}

// Indices are widened to uint32_t because draw reads them as GL_UNSIGNED_INT. Any index outside
// the texture-coordinate pairs ends the upload with _index_count still 0, so prepare_framebuffer
// never marks the filter ready. For example, 10 floats are 5 vertices: indices 0 to 4 pass and 5
// stops the upload.
void FaceCoverFilter::_init_mesh() {
    std::vector<int> indices;
    std::vector<float> tex_coords;
    if (!LandMark::get_instance()->get_face_cover_mesh(indices, tex_coords)) return;
    std::vector<uint32_t> wide;
    for (int index : indices) {
        // A mesh naming a vertex without a texture coordinate would make every draw read past it.
        if (index < 0 || static_cast<size_t>(index) >= tex_coords.size() / 2) return;
        wide.push_back(static_cast<uint32_t>(index));
        _max_index = std::max(_max_index, index);
    }
    _index_count = static_cast<int>(wide.size());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[kIndices]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, wide.size() * sizeof(uint32_t), wide.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffers[kTexCoords]);
    glBufferData(GL_ARRAY_BUFFER, tex_coords.size() * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, tex_coords.size() * sizeof(float), tex_coords.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The value is clamped to 0..1, so 1.4 is stored as 1.0 and -0.2 as 0.0.
void FaceCoverFilter::_set_intensity(const char* name, float& slot, float value) {
    if (std::isnan(value)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[face cover log] %s is nan\n", name);
        return;
    }
    slot = std::min(1.0f, std::max(0.0f, value));
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[face cover log] %s %f\n", name, slot);
}

void FaceCoverFilter::set_intensity_red(float value) { _set_intensity("intensity_red", _intensity[0], value); }
void FaceCoverFilter::set_intensity_green(float value) { _set_intensity("intensity_green", _intensity[1], value); }
void FaceCoverFilter::set_intensity_blue(float value) { _set_intensity("intensity_blue", _intensity[2], value); }

void FaceCoverFilter::set_correction(int index, float value) {
    if (std::isnan(value)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[face cover log] correction is nan\n");
        return;
    }
    if (index != 0 && index != 1) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[face cover log] correction index %d ignored\n", index);
        return;
    }
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[face cover log] correction %f\n", value);
    // Out-of-range values clamp the same way as the intensities.
    _correction[index] = std::min(1.0f, std::max(0.0f, value));
}

void FaceCoverFilter::set_blur_type(int type) {
    _blur_type = type;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[face cover log] blur type %d\n", type);
}

bool FaceCoverFilter::set_mask_texture_path(const std::string& path) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[face cover log] %s mask texture path %s\n", _filter_name.c_str(),
           path.c_str());
    // The outcome of loading decides the return value and whether _mask changes.
    return load_rgba_texture(path, _mask);
}

// The smaller correction o chooses the curve. With corrections 0.3 and 0.8, o = 0.3 gives {1.3,
// 0.042, 0.26}. At o = 0.5 the formula gives {1.5, 0.05, 0.3}, the same as the fallback, so the
// curve does not jump there.
FaceCoverFilter::ToneUp FaceCoverFilter::tone_up() const {
    const double o = std::min(_correction[0], _correction[1]);
    if (_correction_enabled && o <= 0.5) {
        return {static_cast<float>(o + 1.0), static_cast<float>(0.04 * o + 0.03), static_cast<float>(0.2 * o + 0.2)};
    }
    return {1.5f, 0.05f, 0.3f};
}

// _ready is cleared first so that a missing input 1 skips the whole frame. Input 1 is retained
// only while no output texture is held; after that, the first texture taken stays the output.
void FaceCoverFilter::prepare_framebuffer() {
    _ready = false;
    const auto copy = _input_textures.find(1);
    if (copy == _input_textures.end() || !copy->second.texture) return;
    // The pass draws over the copy of the frame, so the copy is its output and is not cleared.
    if (!_texture_object) {
        copy->second.texture->retain();
        _texture_object = copy->second.texture;
    }
    _program->use();
    _framebuffer = fetch_pooled_framebuffer(_texture_object);
    _ready = LandMark::get_instance()->has_face() && _index_count > 0;
}

// All three units must be bound before drawing. A missing mask, frame or blurred input cancels the
// frame.
void FaceCoverFilter::prepare_textures() {
    if (!_ready) return;
    const auto frame = _input_textures.find(0);
    const auto blurred = _input_textures.find(2);
    if (!_mask || frame == _input_textures.end() || !frame->second.texture || blurred == _input_textures.end() ||
        !blurred->second.texture) {
        _ready = false;
        return;
    }
    bind_unit(*_program, 0, frame->second.texture, "camera_background");
    bind_unit(*_program, 1, blurred->second.texture, "blur_camera_background");
    bind_unit(*_program, 2, _mask, "mask_texture");
}

// Every mesh index needs a position, so the point count must exceed _max_index. A _max_index of 99
// needs at least 200 floats. Storage is reallocated only when the float count changes, and
// otherwise it is overwritten in place. The head pose is refreshed only together with accepted
// points.
bool FaceCoverFilter::_upload_positions() {
    LandMark* store = LandMark::get_instance();
    std::vector<float> points;
    if (store->get_dense_face_points(points, _face_index) &&
        points.size() / 2 > static_cast<size_t>(_max_index)) {
        _points.swap(points);
        store->get_head_pose_angles(_head_pose, _face_index);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[kPositions]);
        if (_position_floats != _points.size()) {
            glBufferData(GL_ARRAY_BUFFER, _points.size() * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
            _position_floats = _points.size();
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, _points.size() * sizeof(float), _points.data());
        return true;
    }
    // Points missing for a frame: the last ones stand in.
    return _position_floats > 0;
}

// A stride of 8 bytes means two tightly packed floats per vertex in both attribute buffers. The
// index buffer is left bound because glDrawElements reads from it at offset 0.
void FaceCoverFilter::prepare_vertices() {
    if (!_ready) return;
    if (!LandMark::get_instance()->is_face_valid(_face_index) || !_upload_positions() || _position_attribute < 0 ||
        _tex_coord_attribute < 0) {
        _ready = false;
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _buffers[kPositions]);
    glVertexAttribPointer(_position_attribute, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(_position_attribute);
    glBindBuffer(GL_ARRAY_BUFFER, _buffers[kTexCoords]);
    glVertexAttribPointer(_tex_coord_attribute, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(_tex_coord_attribute);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[kIndices]);

    // Guided coefficients smooth less than a blurred frame at the same intensity.
    const double scale = _blur_type == 0 ? 0.8 : 1.0;
    // With blur type 0, an intensity of 0.5 reaches the shader as 0.4.
    _program->set_uniform_value("u_intensity_red", static_cast<float>(_intensity[0] * scale));
    _program->set_uniform_value("u_intensity_green", static_cast<float>(_intensity[1] * scale));
    _program->set_uniform_value("u_intensity_blue", static_cast<float>(_intensity[2] * scale));
    const ToneUp curve = tone_up();
    _program->set_uniform_value("u_toneup_value_1", curve.value_1);
    _program->set_uniform_value("u_toneup_value_2", curve.value_2);
    _program->set_uniform_value("u_toneup_max_clamp", curve.max_clamp);
    // Yaw is the second head-pose angle. With fewer than two angles it is 0, so neither half of
    // the face is skipped.
    _program->set_uniform_value("u_head_yaw", _head_pose.size() > 1 ? _head_pose[1] : 0.0f);
    // The shader compares this value with 0.99, so any non-zero blur type is sent as 1.
    _program->set_uniform_value("u_blur_type", _blur_type != 0 ? 1.0f : 0.0f);
}

// The guards restore culling and blending when their scope ends. Buffers, the texture and the
// attribute arrays are unbound inside that scope, before the debug drawer draws the last uploaded
// points.
void FaceCoverFilter::draw() {
    if (!_ready) return;
    {
        const CullingOffGuard culling;
        // All four factors come back, so later filters blend alpha as they set it up.
        const BlendStateGuard blending;
        glDrawElements(GL_TRIANGLES, _index_count, GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisableVertexAttribArray(_position_attribute);
        glDisableVertexAttribArray(_tex_coord_attribute);
    }
    if (_debug_drawer) _debug_drawer->draw(_points);
}

// The debug drawer is created, changed or dropped by apply_mode according to the mode.
void FaceCoverFilter::set_debug_draw_mode(int mode) { MakeUpDebugDrawer::apply_mode(_debug_drawer, mode); }

// With no debug drawer the mode reads as 0.
int FaceCoverFilter::get_debug_draw_mode() const { return _debug_drawer ? _debug_drawer->get_draw_mode() : 0; }

}  // namespace ae
