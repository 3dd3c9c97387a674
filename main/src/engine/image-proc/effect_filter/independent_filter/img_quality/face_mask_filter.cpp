/*
 * Draws every tracked face's face-cover mesh, textured by the mask image or flat (0, 0, 0, 1),
 * over a cleared output. init builds the program and three GL buffers; draw sets the mask uniforms
 * and calls _draw_face per face; _draw_face fills _points with that face's dense points, and the
 * first face that succeeds uploads positions, texture coordinates and indices through
 * _upload_mesh. Later faces only overwrite the positions, so _points, _mesh_uploaded and
 * _uploaded_floats are shared across faces and frames.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/face_mask_filter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>

#include "engine/base/data/landmark.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"

namespace {

// Slots of _buffers.
enum Buffer { kPositions = 0, kTexCoords = 1, kIndices = 2 };

// Positions come in 0..1 and are mapped to clip space, e.g. x 0.25 becomes 2 * 0.25 - 1 = -0.5;
// the texture coordinate's v is flipped.
const char* const kMaskVertex = R"(
attribute vec2 position;
attribute vec2 tex_coord;
varying vec2 v_tex_coord;

void main() {
    gl_Position = vec4(2.0 * position.x - 1.0, 2.0 * position.y - 1.0, 0.0, 1.0);
    v_tex_coord = vec2(tex_coord.x, 1.0 - tex_coord.y);
}
)";

const char* const kMaskFragment = R"(
precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D face_mask_tex;
uniform int use_face_mask;

void main() {
    gl_FragColor = use_face_mask == 1 ? texture2D(face_mask_tex, v_tex_coord) : vec4(0.0, 0.0, 0.0, 1.0);
}
)";

}  // namespace

FaceMaskFilter* FaceMaskFilter::create() { return ae::create_initialised_filter<FaceMaskFilter>(); }

// Only buffer names that were generated (non-zero) are deleted.
FaceMaskFilter::~FaceMaskFilter() {
    for (unsigned& buffer : _buffers) {
        if (buffer) glDeleteBuffers(1, &buffer);
    }
    if (_mask) _mask->release(true);
}

// The attribute locations stay -1 without a program, and draw then skips every face; the buffers
// are generated whether or not the shader built.
bool FaceMaskFilter::init() {
    const bool built = init_with_shader_string(kMaskVertex, kMaskFragment);
    _input_count = 1;
    if (_program) {
        _position_attribute = _program->get_attrib_location("position");
        _tex_coord_attribute = _program->get_attrib_location("tex_coord");
    }
    glGenBuffers(3, _buffers);
    return built;
}

bool FaceMaskFilter::set_mask_texture_path(const std::string& path) {
    if (!ae::load_rgba_texture(path, _mask)) return false;
    _mask_loaded = true;
    return true;
}

// Stamps the shared landmark store with this frame's pts before the base update, so the face
// queries in draw use this timestamp.
void FaceMaskFilter::update(long long pts) {
    ae::LandMark::get_instance()->set_current_time_stamp(pts);
    Filter::update(pts);
}

void FaceMaskFilter::draw() {
    // The mesh's winding is the face model's, not the quad's.
    glDisable(GL_CULL_FACE);
    if (_mask_loaded) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _mask->get_texture());
        _program->set_uniform_value("face_mask_tex", 0);
        _program->set_uniform_value("use_face_mask", 1);
    } else {
        _program->set_uniform_value("use_face_mask", 0);
    }
    // Both attributes are needed to draw a face; the state reset below runs either way.
    if (_position_attribute >= 0 && _tex_coord_attribute >= 0) {
        const int faces = ae::LandMark::get_instance()->get_face_count();
        for (int face = 0; face < faces; ++face) _draw_face(face);
    }
    // Unbinds what the face draws left bound, so later filters do not inherit this filter's
    // texture, buffers or enabled attributes.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (_position_attribute >= 0) glDisableVertexAttribArray(_position_attribute);
    if (_tex_coord_attribute >= 0) glDisableVertexAttribArray(_tex_coord_attribute);
}

// Runs after _draw_face has filled _points with a face's points; on any failure nothing is
// uploaded and the next face tries again.
bool FaceMaskFilter::_upload_mesh() {
    if (_mesh_uploaded) return true;
    std::vector<int> indices;
    if (!ae::LandMark::get_instance()->get_face_cover_mesh(indices, _tex_coords) || indices.empty()) return false;
    // Every index must name a point and a texture coordinate, or the draw would read past both.
    const size_t vertices = std::min(_points.size(), _tex_coords.size()) / 2;
    for (int index : indices) {
        if (index < 0 || static_cast<size_t>(index) >= vertices) return false;
    }
    _indices.assign(indices.begin(), indices.end());
    glBindBuffer(GL_ARRAY_BUFFER, _buffers[kPositions]);
    // Dynamic because _draw_face rewrites the positions for every face.
    glBufferData(GL_ARRAY_BUFFER, _points.size() * sizeof(float), _points.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, _buffers[kTexCoords]);
    glBufferData(GL_ARRAY_BUFFER, _tex_coords.size() * sizeof(float), _tex_coords.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[kIndices]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, _indices.size() * sizeof(uint32_t), _indices.data(), GL_STATIC_DRAW);
    // The size the position buffer was allocated with; _draw_face compares each face against it.
    _uploaded_floats = _points.size();
    _mesh_uploaded = true;
    return true;
}

void FaceMaskFilter::_draw_face(int face) {
    if (!ae::LandMark::get_instance()->get_dense_face_points(_points, face) || !_upload_mesh()) return;
    // Every dense face has the same number of points; the buffers hold as many as the first one.
    if (_points.size() != _uploaded_floats) return;
    glBindBuffer(GL_ARRAY_BUFFER, _buffers[kPositions]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, _points.size() * sizeof(float), _points.data());
    // A stride of 8 bytes is two tightly packed floats per vertex.
    glVertexAttribPointer(_position_attribute, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(_position_attribute);
    // The texture coordinates are the mesh's own, the same for every face: uploaded once.
    glBindBuffer(GL_ARRAY_BUFFER, _buffers[kTexCoords]);
    glVertexAttribPointer(_tex_coord_attribute, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(_tex_coord_attribute);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[kIndices]);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indices.size()), GL_UNSIGNED_INT, nullptr);
}
