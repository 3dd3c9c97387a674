/*
 * Warps the frame face by face. prepare_vertices() reads each face's dense points from the
 * landmark store, kneads a copy with the current configuration and parameters, and uploads both
 * point sets to that face's vertex buffer. draw() then draws the shared index mesh once per face,
 * placing vertices at the kneaded points and sampling at the original ones. From the second face
 * on, the previous pass's output becomes the input and a pooled texture becomes the target. When
 * there is no face, clearAllKnead is 1, or any face's pose gate is off, a full-frame quad copies
 * the input unchanged.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_beauty_filter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>

#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/gl_objects/framebuffer_object.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_apply.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_debug.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

namespace {

// Points are frame fractions, so they serve as clip positions (scaled) and texture coordinates
// alike. Without a face the quad's positions are its texture coordinates too.
constexpr const char* kVertexShader = R"(precision highp float;
attribute vec2 position;
attribute vec2 tex_coord;
uniform float has_face;
varying vec2 v_tex_coord;
void main() {
    gl_Position = vec4(2.0 * position - 1.0, 0.5, 1.0);
    v_tex_coord = has_face > 0.0 ? tex_coord : position;
}
)";

constexpr const char* kFragmentShader = R"(precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
void main() {
    gl_FragColor = vec4(texture2D(color_map, v_tex_coord).rgb, 1.0);
}
)";

// Two floats (x, y) per mesh point. kPointBytes is one point set, and each face buffer holds two
// such sets back to back.
constexpr int kPointFloats = 2 * kKneadPointCount;
constexpr GLsizeiptr kPointBytes = kPointFloats * sizeof(float);

}  // namespace

FaceBeautyFilter* FaceBeautyFilter::create() { return create_initialised_filter<FaceBeautyFilter>(); }

FaceFilter* FaceFilter::create() { return create_initialised_filter<FaceFilter>(); }

FaceBeautyFilter::FaceBeautyFilter() {
    // Every parameter starts at 0, which each slider mapping gives at its neutral position (0, or
    // 0.5 for two-sided sliders).
    for (auto& param : _params) param.store(0.0f);
}

FaceBeautyFilter::~FaceBeautyFilter() {
    for (unsigned buffer : _face_vertex_buffers) {
        if (buffer) glDeleteBuffers(1, &buffer);
    }
    if (_mesh_index_buffer) glDeleteBuffers(1, &_mesh_index_buffer);
}

bool FaceBeautyFilter::init() {
    // _program exists only after the shaders compile. Without it the extra attribute and uniform
    // stay -1, and _draw_face then draws nothing.
    if (!init_with_shader_string(kVertexShader, kFragmentShader)) return false;
    if (_program) {
        _tex_coord_location = _program->get_attrib_location("tex_coord");
        _has_face_location = _program->get_uniform_location("has_face");
    }
    _create_buffers();
    _register_properties();
    return true;
}

void FaceBeautyFilter::_create_buffers() {
    std::vector<uint16_t> indices;
    // The index list is fixed by the landmark mesh, so it is uploaded once; the per-face vertex
    // buffers are only named here and are filled each frame.
    LandMark::get_instance()->get_face_mesh_indices_u16(indices);
    _mesh_index_count = static_cast<int>(indices.size());
    glGenBuffers(kMaxShapedFaces, _face_vertex_buffers.data());
    glGenBuffers(1, &_mesh_index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _mesh_index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _quad.create(false);
}

void FaceBeautyFilter::update(long long pts) {
    LandMark::get_instance()->set_current_time_stamp(pts);
    Filter::update(pts);
}

void FaceBeautyFilter::set_param(int index, float value) {
    if (index < 0 || index >= kShapeParamCount) return;
    _params[index].store(value);
    // Any slider change lifts a clearAllKnead of 1, so the warp runs again.
    _clear_all_knead.store(0);
}

float FaceBeautyFilter::get_param(int index) const {
    return index >= 0 && index < kShapeParamCount ? _params[index].load() : 0.0f;
}

void FaceBeautyFilter::reset_all_params() {
    for (auto& param : _params) param.store(0.0f);
}

void FaceBeautyFilter::prepare_vertices() {
    LandMark& store = *LandMark::get_instance();
    const int count = store.get_face_count();
    if (!store.has_face() || count <= 0) {
        _face_present = false;
        return;
    }
    _face_present = true;
    // Disabling basic beauty zeros parameters 0 and 1; disabling advanced beauty zeros 2 onward.
    // The zeros are stored, so they outlive the frame.
    if (_disable_basic.load()) std::for_each(_params.begin(), _params.begin() + 2, [](auto& p) { p.store(0.0f); });
    if (_disable_advance.load()) std::for_each(_params.begin() + 2, _params.end(), [](auto& p) { p.store(0.0f); });
    // One configuration and one set of values for every face of the frame, whatever is set meanwhile.
    const std::shared_ptr<const KneadConfig> knead = _knead.current();
    ShapeParams params;
    for (int i = 0; i < kShapeParamCount; ++i) params[i] = _params[i].load();

    _active_faces.clear();
    // Example: with five faces in the frame, only the first four are shaped; the fifth gets no
    // pass of its own.
    const int shaped = std::min(count, kMaxShapedFaces);
    for (int face = 0; face < shaped; ++face) {
        // A face whose points cannot be read ends the preparation: the draw keeps the faces and
        // buffers of the last complete frame.
        if (!store.get_dense_face_points(_points, face) || _points.size() != static_cast<size_t>(kPointFloats)) return;
        store.get_head_pose_angles(_angles, face);
        // The gate reads the first head angle as pitch. When there are no angles, the pitch counts
        // as 0, which is above -27 and so keeps the face on or turns it on.
        _active_faces.push_back(_pose_gate.update(face, _angles.empty() ? 0.0f : _angles[0]));
        _working.assign(_points.begin(), _points.end());
        // Without a loaded configuration the drawn points equal the sampled ones, so the pass
        // reproduces the face unchanged.
        if (knead->loaded) apply_knead(knead->lists, params, KneadDeltas::of(_working), _working);
        _upload_face(face);
    }
    // Set only after every face succeeded, so an early return keeps the last complete frame's
    // count.
    _face_count = shaped;
}

void FaceBeautyFilter::_upload_face(int face) {
    glBindBuffer(GL_ARRAY_BUFFER, _face_vertex_buffers[face]);
    // The kneaded set fills the first half and the original set the second, matching the two
    // attribute offsets in _draw_face.
    glBufferData(GL_ARRAY_BUFFER, 2 * kPointBytes, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, kPointBytes, _working.data());
    glBufferSubData(GL_ARRAY_BUFFER, kPointBytes, kPointBytes, _points.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool FaceBeautyFilter::_takes_warp_path() const {
    // No face shaped yet (the first frames' points unreadable) draws as no face at all: a warp of
    // nothing would hand on the cleared output.
    return _face_present && _face_count > 0 && _clear_all_knead.load() != 1 &&
           std::all_of(_active_faces.begin(), _active_faces.end(), [](bool on) { return on; });
}

void FaceBeautyFilter::draw() {
    // A kneaded mesh may fold, turning triangles over; they are drawn from either side.
    glDisable(GL_CULL_FACE);
    if (!_takes_warp_path()) {
        _draw_passthrough();
        return;
    }
    _program->set_uniform_value(_has_face_location, 1.0f);
    TextureObject* spare = nullptr;
    for (int face = 0; face < _face_count; ++face) {
        // Ping-pong: the texture just drawn into becomes the input (spare), and a pooled texture
        // of the same size is the target. The pair swaps again for each further face.
        if (face > 0) {
            // Each further face is shaped in what the passes before it drew.
            if (!_framebuffer) break;
            if (!spare) {
                TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
                spare = Context::get_instance()->get_texture_pool()->fetch_object(_texture_object->_width,
                                                                                 _texture_object->_height, &attributes);
                if (!spare) break;
            }
            std::swap(spare, _texture_object);
            _framebuffer->bind_texture(_texture_object);
            _framebuffer->active();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(spare->attributes().target, spare->get_texture());
            _program->set_uniform_value("color_map", 0);
        }
        _draw_face(face);
    }
    // Whichever of the two textures is not the final output goes back to the pool.
    if (spare) spare->release(true);
    _draw_debug_lines();
}

void FaceBeautyFilter::_draw_face(int face) {
    if (_position_location < 0 || _tex_coord_location < 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, _face_vertex_buffers[face]);
    // Stride 8 is one x,y pair. Positions start at offset 0 in the kneaded set, and texture
    // coordinates start at kPointBytes in the original set.
    glVertexAttribPointer(_position_location, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(_position_location);
    glVertexAttribPointer(_tex_coord_location, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(kPointBytes));
    glEnableVertexAttribArray(_tex_coord_location);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _mesh_index_buffer);
    glDrawElements(GL_TRIANGLES, _mesh_index_count, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(_position_location);
    glDisableVertexAttribArray(_tex_coord_location);
}

void FaceBeautyFilter::_draw_passthrough() {
    _program->set_uniform_value(_has_face_location, 0.0f);
    _quad.draw(_position_location);
    _active_faces.clear();
}

void FaceBeautyFilter::_draw_debug_lines() {
    const int mode = _debug_draw_mode.load();
    // Nothing is drawn before any face has been kneaded, or while the mode is 0 or below; the
    // default mode is -1.
    if (_working.empty() || !_face_present || mode <= 0) return;
    if (!_debug_drawer) _debug_drawer = std::make_unique<MakeUpDebugDrawer>();
    _debug_drawer->set_draw_mode(mode);
    // The kneaded points of the last face prepared, over the last pass.
    _debug_drawer->draw(_working);
}

}  // namespace ae
