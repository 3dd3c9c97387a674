// What a filter does in each frame: output and framebuffer, inputs with the texture coordinates of
// their rotation, quad or custom geometry, properties, an optional blend state around the draw,
// then the output goes on to the targets.
#include <GLES2/gl2.h>

#include <cmath>

#include "engine/context/context.h"
#include "engine/filter_framework/blend_state.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/pooled_framebuffer.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/framebuffer_object.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"
#include "engine/log/str_format.h"

namespace ae {

namespace {

// 0 triangles (a strip for the quad and unindexed geometry), 1 points, 2 lines; else nothing.
bool draw_primitive(int mode, bool strip, GLenum& out) {
    // Each mode is checked at every draw, so a mode outside 0 to 2 makes the caller skip its draw
    // call instead of handing GL an invalid enum; only the quad and unindexed custom geometry ask
    // for the strip.
    switch (mode) {
        case 0: out = strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES; return true;
        case 1: out = GL_POINTS; return true;
        case 2: out = GL_LINES; return true;
        default: return false;
    }
}

int scaled_size(int size, float scale) {
    // A scale within 1e-9 of 1 keeps the size exactly; otherwise the product is rounded half away
    // from zero, so 1280 at 0.5 gives 640 and 721 at 0.5 gives 361.
    if (std::fabs(static_cast<double>(scale) - 1.0) <= 1e-9) return size;
    return static_cast<int>(std::lround(static_cast<double>(scale) * size));
}

}  // namespace

TextureObject* Filter::_fetch_output_texture(const TextureObject* input) {
    // The steps run in order: scale first, then swap for a rotation that turns the frame, then a
    // fixed size wins. For example, a 1280x720 input at scale 0.5 with a swapping rotation gives
    // 360x640, and a nonzero _width of 500 then makes it 500x640.
    int width = scaled_size(input->_width, _texture_scale[0]);
    int height = scaled_size(input->_height, _texture_scale[1]);
    if (need_swap_width_height()) std::swap(width, height);
    if (_width != 0) width = _width;
    if (_height != 0) height = _height;
    Context* context = Context::get_instance();
    context->set_active_shader_program(_program);
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    return context->get_texture_pool()->fetch_object(width, height, &attributes);
}

const Target::InputTextureObjectInfo* Filter::_first_input() const {
    // The map is ordered by input index, so this is the input with the lowest index; it is null
    // only when there are no inputs.
    return _input_textures.empty() ? nullptr : &_input_textures.begin()->second;
}

void Filter::update(long long pts) {
    // With no inputs the frame ends here, before _finish_frame, so neither notify_updated nor
    // proceed runs this frame.
    if (_input_textures.empty()) return;
    if (_is_enable && !_program) _report_missing_program();
    if (_is_enable && _program) {
        _property_helper->handle_attribute();
        prepare_framebuffer();
        // Without an output (a first input without a texture) nothing may be drawn: the draw would
        // land in whatever framebuffer happens to be bound.
        if (_texture_object) {
            prepare_textures();
            prepare_vertices();
            _property_helper->update_all_properties(_input_count);
            if (_use_blend_func) {
                // The current blend state is saved before it is changed and put back right after
                // the draw, so later filters and targets keep the blending they had;
                // set_blend_func changes GL state without this.
                save_blend_state(_saved_blend_function);
                if (_is_blend_enable) {
                    glEnable(GL_BLEND);
                    glBlendFuncSeparate(_blend_factors[0], _blend_factors[1], _blend_factors[2], _blend_factors[3]);
                } else {
                    glDisable(GL_BLEND);
                }
            }
            draw();
            if (_use_blend_func) set_blend_state(_saved_blend_function);
        }
        // The pooled framebuffer is given back every frame, whether or not a draw happened; the
        // output texture stays in _texture_object until _finish_frame.
        if (_framebuffer) {
            _framebuffer->release(true);
            _framebuffer = nullptr;
        }
    } else if (!_texture_object) {
        // Disabled, or unable to draw: the input goes on unchanged.
        const InputTextureObjectInfo* first = _first_input();
        // first is not null here because the map was found non-empty at the top; it is retained
        // because _texture_object is released as this filter's own output once it has been handed
        // on.
        if (first->texture) {
            first->texture->retain();
            _texture_object = first->texture;
        }
    }
    // If the filter is enabled with a program but the first input has no texture, neither branch
    // sets an output, and _finish_frame hands nothing on.
    _finish_frame(pts);
}

void Filter::_report_missing_program() {
    // Once per filter: a pipeline runs it every frame, and the cause does not change.
    if (_missing_program_reported) return;
    _missing_program_reported = true;
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "filter %p \"%s\" has no shader program; its frames pass through\n",
           static_cast<void*>(this), _filter_name.empty() ? _filter_type.c_str() : _filter_name.c_str());
}

void Filter::_finish_frame(long long pts) {
    // un_prepare and notify_updated run every frame, even when there is nothing to hand on; only
    // the timestamp, proceed and the release need an output.
    un_prepare();
    notify_updated();
    if (!_texture_object) return;  // nothing to hand on this frame
    _texture_object->set_timestamp(pts);
    // The texture carries this frame's pts before proceed passes it to the targets, and this
    // filter drops its own hold right after.
    proceed(true, pts);
    release_texture_object(true);
}

bool Filter::need_swap_width_height() {
    const InputTextureObjectInfo* first = _first_input();
    // Only the first input's rotation counts; with no inputs there is no swap.
    return first && rotation_swaps_size(first->rotation);
}

void Filter::prepare_framebuffer() {
    const InputTextureObjectInfo* first = _first_input();
    if (!first || !first->texture) return;
    // In place, the first input's texture itself becomes the output and is not cleared below,
    // because clearing would wipe the picture being drawn over.
    const bool in_place = _is_fb_fetch || _property_helper->has_attributes();
    if (in_place && !_texture_object) {
        first->texture->retain();
        _texture_object = first->texture;
    }
    // An output already held from an earlier step is reused as is; otherwise a pooled texture is
    // sized from the first input.
    if (!_texture_object) _texture_object = _fetch_output_texture(first->texture);
    _framebuffer = fetch_pooled_framebuffer(_texture_object);
    if (!in_place) {
        glClearColor(_clear_color[0], _clear_color[1], _clear_color[2], _clear_color[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void Filter::prepare_textures() {
    // While this buffer is bound, each attribute pointer below is a byte offset into the shared
    // coordinate table, not a client address.
    glBindBuffer(GL_ARRAY_BUFFER, _tex_coord_buffer);
    for (auto& entry : _input_textures) {
        const int index = entry.first;
        const InputTextureObjectInfo& input = entry.second;
        if (!input.texture) continue;
        // In the fetch mode the shader reads the first input from the framebuffer it draws into.
        if (_is_fb_fetch && &input == _first_input()) continue;
        // The input's map key is both its texture unit and its name suffix: input 0 samples
        // color_map on unit 0, and input 2 samples color_map2 on unit 2.
        glActiveTexture(GL_TEXTURE0 + index);
        glBindTexture(input.texture->attributes().target, input.texture->get_texture());
        _program->set_uniform_value(index == 0 ? std::string("color_map") : str_format("color_map%d", index), index);
        // Custom geometry brings its own texture coordinates, so only the sampler is set for it.
        if (_property_helper->has_attributes()) continue;
        const int location =
            _program->get_attrib_location(index == 0 ? std::string("tex_coord") : str_format("tex_coord%d", index));
        if (location == -1) continue;
        // Each rotation's block holds four vertices of two floats, 4 x 2 x 4 = 32 bytes, so
        // coordinate index 3 starts at byte 96.
        const auto offset = static_cast<intptr_t>(32 * _get_texure_coord_index(input.rotation));
        glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offset));
        glEnableVertexAttribArray(location);
    }
    // The unbind must come before prepare_vertices, whose pointer is client memory and would
    // otherwise be read as an offset into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Filter::prepare_vertices() {
    // The matrix is uploaded even for custom geometry; only the quad's positions are skipped.
    _program->set_uniform_value(_mvp_matrix_location, _mvp_matrix);
    if (_property_helper->has_attributes() || _position_location == -1) return;
    glVertexAttribPointer(_position_location, 2, GL_FLOAT, GL_FALSE, 0, filter_quad_positions());
    glEnableVertexAttribArray(_position_location);
}

void Filter::draw() {
    // The quad is drawn with back faces culled and counterclockwise as front, so its strip must
    // wind counterclockwise to show.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    PropertyHelper& helper = *_property_helper;
    GLenum primitive = GL_TRIANGLES;
    if (helper.has_attributes()) {
        // Geometry that cannot be drawn draws nothing, and culling is turned off again before
        // leaving.
        if (!helper.geometry_is_drawable()) {
            glDisable(GL_CULL_FACE);
            return;
        }
        // Custom geometry may wind either way. Culling is known to be on with the back faces here,
        // and goes off after every draw below, so there is nothing to save and put back.
        glDisable(GL_CULL_FACE);
        if (helper.is_indexed()) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, helper.get_index_buffer());
            if (draw_primitive(helper.draw_mode, false, primitive)) {
                // Indices are 16-bit values read from the bound element buffer at offset zero; an
                // invalid mode still binds and unbinds the buffer but draws nothing.
                glDrawElements(primitive, helper.get_index_count(), GL_UNSIGNED_SHORT, nullptr);
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        } else if (draw_primitive(helper.draw_mode, true, primitive)) {
            glDrawArrays(primitive, 0, helper.get_vertex_count());
        }
    } else if (draw_primitive(helper.draw_mode, true, primitive)) {
        glDrawArrays(primitive, 0, 4);
    }
    glDisable(GL_CULL_FACE);
}

void Filter::on_updated() {
    // Post-decrement: pending is the count before this call, so the output is released exactly
    // when the last outstanding target reports, when 1 becomes 0.
    const int pending = _pending_target_updates--;
    if (pending == 1) release_texture_object(true);
}

// ---- blending

bool Filter::set_blend_func(int src_code, int dst_code) {
    // This is applied straight to the current GL state and not stored, so it lasts until something
    // else changes blending, and nothing restores it after a draw.
    glEnable(GL_BLEND);
    glBlendFunc(get_factor_enum(src_code), get_factor_enum(dst_code));
    return true;
}

bool Filter::set_blend_func_separate(int src_rgb_code, int dst_rgb_code, int src_alpha_code, int dst_alpha_code) {
    // The factors are only stored here; update applies them around each later draw and restores
    // the saved state afterwards.
    _blend_factors[0] = get_factor_enum(src_rgb_code);
    _blend_factors[1] = get_factor_enum(dst_rgb_code);
    _blend_factors[2] = get_factor_enum(src_alpha_code);
    _blend_factors[3] = get_factor_enum(dst_alpha_code);
    _use_blend_func = true;
    return true;
}

// ---- texture coordinates

void Filter::generate_tex_coord_buffers() {
    // The all-ones value marks that no buffer exists, so a second call keeps the existing buffer
    // and the table is uploaded once.
    if (_tex_coord_buffer != static_cast<unsigned>(-1)) return;
    glGenBuffers(1, &_tex_coord_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, _tex_coord_buffer);
    glBufferData(GL_ARRAY_BUFFER, kFilterTextureCoordinateTableBytes, filter_texture_coordinate_table(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Filter::release_tex_coord_buffers() {
    if (_tex_coord_buffer == static_cast<unsigned>(-1)) return;
    glDeleteBuffers(1, &_tex_coord_buffer);
    // The marker is put back so generate_tex_coord_buffers can create the buffer again.
    _tex_coord_buffer = static_cast<unsigned>(-1);
}

}  // namespace ae
