/*
 * Draws the lowest-indexed input of a one-input target as a four-vertex triangle strip into
 * whatever framebuffer prepare_framebuffer leaves bound, then drops the frame's inputs and
 * notifies the sources. Vertex positions follow the output rotation and texture coordinates follow
 * the input's rotation. The vertex shader scales positions by v_pos_scale, which
 * _update_display_matrix recomputes from the fill mode only after a change of size, rotation or
 * fill mode has set _display_dirty. Subclasses choose the destination by overriding
 * prepare_framebuffer and wrap update with their own setup.
 */
#include "engine/filter_framework/target_view.h"

#include <GLES2/gl2.h>

#include "engine/context/context.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"

namespace ae {

namespace {

const char* const kViewVertexShader =
    "attribute vec4 position; attribute vec4 tex_coord; uniform highp vec2 v_pos_scale; varying vec2 v_tex_coord; "
    "void main() { gl_Position = position; gl_Position.xy = position.xy * v_pos_scale; v_tex_coord = tex_coord.xy; }";

// The watermark uniforms are declared and set so that a watermark-aware shader can replace this
// one without the view changing; this one shows the input alone.
const char* const kViewFragmentShader =
    "precision highp float; uniform bool is_use_watermark_tex; uniform vec4 v_tex_rect; varying highp vec2 "
    "v_tex_coord; uniform sampler2D color_map; uniform sampler2D color_map_watermark; void main() { vec4 color = "
    "texture2D(color_map, v_tex_coord); gl_FragColor = color; }";

// This is the entry with the lowest index, not necessarily index 0, and its texture may be null.
const Target::InputTextureObjectInfo* first_input(const std::map<int, Target::InputTextureObjectInfo>& inputs) {
    return inputs.empty() ? nullptr : &inputs.begin()->second;
}

}  // namespace

// One input is enough to make the view prepared.
TargetView::TargetView(FillMode fill_mode) : Target(1), _fill_mode(fill_mode) { init(); }

TargetView::~TargetView() {
    delete _program;
    _program = nullptr;
    _use_watermark = false;
    _watermark_texture_id = -1;
}

void TargetView::init() {
    _program = GLProgram::create_by_shader_string(kViewVertexShader, kViewFragmentShader);
    // If the build fails, the locations stay -1, and update draws nothing because it checks for
    // the program.
    if (!_program) return;
    _position_location = _program->get_attrib_location("position");
    _tex_coord_location = _program->get_attrib_location("tex_coord");
    _color_map_location = _program->get_uniform_location("color_map");
    _use_watermark_location = _program->get_uniform_location("is_use_watermark_tex");
    _watermark_map_location = _program->get_uniform_location("color_map_watermark");
    _tex_rect_location = _program->get_uniform_location("v_tex_rect");
    _pos_scale_location = _program->get_uniform_location("v_pos_scale");
    Context::get_instance()->set_active_shader_program(_program);
    glEnableVertexAttribArray(_position_location);
    glEnableVertexAttribArray(_tex_coord_location);
}

const float* TargetView::_get_vertex_coordinate(RotationMode rotation) { return rotation_vertex_coordinates(rotation); }

const float* TargetView::_get_texture_coordinate(RotationMode rotation) {
    return rotation_texture_coordinates(rotation);
}

void TargetView::set_fill_mode(FillMode mode) {
    if (mode == _fill_mode) return;
    _fill_mode = mode;
    _display_dirty = true;
}

void TargetView::set_output_rotation(RotationMode rotation) {
    // A quarter turn of the output exchanges the view's axes, so the fit must be recomputed too.
    if (rotation == _rotation) return;
    _rotation = rotation;
    _display_dirty = true;
}

void TargetView::set_clear_color(float r, float g, float b, float a) {
    _clear_color[0] = r;
    _clear_color[1] = g;
    _clear_color[2] = b;
    _clear_color[3] = a;
}

void TargetView::on_size_changed(int width, int height) {
    // An unchanged size keeps the current fit; a new one forces it to be recomputed at the next
    // draw.
    if (width == _width && height == _height) return;
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "output size was set to [%dx%d], target_view[%p]", width, height,
              static_cast<void*>(this));
    _width = width;
    _height = height;
    _display_dirty = true;
}

void TargetView::set_input_texture_object(TextureObject* texture, RotationMode rotation, int index) {
    // The old size and rotation are read before the base call, because that call may release the
    // old texture.
    const InputTextureObjectInfo* before = first_input(_input_textures);
    const bool had_texture = before && before->index == 0 && before->texture;
    const int old_width = had_texture ? before->texture->_width : 0;
    const int old_height = had_texture ? before->texture->_height : 0;
    const RotationMode old_rotation = had_texture ? before->rotation : ROTATION_NONE;
    Target::set_input_texture_object(texture, rotation, index);
    // Only replacing a texture still held at index 0 marks the fit dirty, and only when the size
    // or rotation differs; for example, 1280x720 replaced by 720x1280.
    if (index == 0 && had_texture && texture &&
        (texture->_width != old_width || texture->_height != old_height || rotation != old_rotation)) {
        _display_dirty = true;
    }
}

void TargetView::set_watermark_tex(bool enable, const WatermarkTexInfo* info) {
    _use_watermark = enable;
    // Disabling keeps the stored id and rectangle, so enabling again with a null info reuses them.
    if (!enable || !info) return;
    _watermark_texture_id = info->texture_id;
    for (int i = 0; i < 4; ++i) _watermark_rect[i] = info->rect[i];
}

// Name 0 is the default framebuffer, the one of whatever surface is current.
void TargetView::prepare_framebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void TargetView::update(long long pts) {
    prepare_framebuffer();
    // Returning here skips un_prepare and notify_updated, so the inputs stay and no callback runs.
    if (_width == 0 || _height == 0 || !_program) return;

    glViewport(0, 0, _width, _height);
    glClearColor(_clear_color[0], _clear_color[1], _clear_color[2], _clear_color[3]);
    // The clear comes before the input check, so a view with no input shows the clear colour.
    glClear(GL_COLOR_BUFFER_BIT);
    Context::get_instance()->set_active_shader_program(_program);
    glActiveTexture(GL_TEXTURE0);

    const InputTextureObjectInfo* input = first_input(_input_textures);
    if (!input || !input->texture) return;
    TextureObject* texture = input->texture;
    // The texture is bound to the target recorded in its own attributes.
    glBindTexture(texture->attributes().target, texture->get_texture());
    _program->set_uniform_value(_color_map_location, 0);

    // Client-side arrays: no buffer may be bound, or the pointers would read as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(_position_location);
    glEnableVertexAttribArray(_tex_coord_location);
    // Each array gives two floats for each of the four strip vertices.
    glVertexAttribPointer(_position_location, 2, GL_FLOAT, GL_FALSE, 0, _get_vertex_coordinate(_rotation));
    glVertexAttribPointer(_tex_coord_location, 2, GL_FLOAT, GL_FALSE, 0, _get_texture_coordinate(input->rotation));

    if (_use_watermark) {
        _program->set_uniform_value(_use_watermark_location, 1);
        _program->set_uniform_value(_tex_rect_location, 1, _watermark_rect, 4);
        glActiveTexture(GL_TEXTURE1);
        // The watermark goes on unit 1 with the default attribute target; unit 0 is made active
        // again afterwards so that later binds do not land on the watermark's unit.
        glBindTexture(static_cast<GLenum>(TextureObject::_s_default_texture_attributes.target),
                      static_cast<GLuint>(_watermark_texture_id));
        _program->set_uniform_value(_watermark_map_location, 1);
        glActiveTexture(GL_TEXTURE0);
    }

    // The scale is brought up to date before being uploaded, so a change made since the last frame
    // shows in this one.
    _update_display_matrix();
    _program->set_uniform_value(_pos_scale_location, _pos_scale);

    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFlush();

    // Non-sticky inputs are dropped only after a completed draw, and then the sources are told.
    un_prepare();
    notify_updated();
}

void TargetView::_update_display_matrix() {
    // In keep mode the scale is never recomputed and stays at its last value, which starts as 1,1.
    if (!_display_dirty || _fill_mode == FILL_MODE_KEEP) return;
    const InputTextureObjectInfo* input = first_input(_input_textures);
    // With no texture the flag stays set, and the fit is retried at the next draw.
    if (!input || !input->texture) return;
    int texture_width = input->texture->_width;
    int texture_height = input->texture->_height;
    // The sizes are exchanged when exactly one of the two rotations swaps size; for example, an
    // input rotation that swaps and an output rotation that does not make a 1280x720 texture fit
    // as 720x1280.
    if (rotation_swaps_size(input->rotation) != rotation_swaps_size(_rotation)) std::swap(texture_width, texture_height);
    const FillScale scale = fill_mode_scale(_fill_mode, texture_width, texture_height, _width, _height);
    _pos_scale = Vector2(scale.x, scale.y);
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "texture[%dx%d], view[%dx%d], scale[%f | %f], _fill_mode[%d]",
              texture_width, texture_height, _width, _height, scale.x, scale.y, static_cast<int>(_fill_mode));
    _display_dirty = false;
}

}  // namespace ae
