/*
 * Hosts a separate rendering engine inside the filter chain. The filter owns an off-screen
 * framebuffer with a colour texture and a depth renderbuffer, lets the installed frame steps draw
 * into it each frame, and outputs that texture, held as input 1 and flipped vertically. The engine
 * size comes from the framebuffer_size property or, until that is set, from the camera frame. The
 * frame steps are swapped in under a mutex and copied out once per frame.
 */
#include "engine/image-proc/filter_mgr/engine_filter.h"

#include <GLES2/gl2.h>

#include <mutex>

#include "engine/context/context.h"
#include "engine/gl_objects/framebuffer_object.h"
#include "engine/gl_objects/renderbuffer_object.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/log/log.h"
#include "engine/math/vector2.h"

namespace ae {

namespace {

// Input 1 is the engine texture; the two switches are the 3D side's, declared for it.
const char* const kEngineFragment =
    "precision highp float;\n"
    "varying vec2 v_tex_coord;\n"
    "varying vec2 v_tex_coord1;\n"
    "uniform sampler2D color_map;\n"
    "uniform sampler2D color_map1;\n"
    "uniform int is_enable_blend_engine;\n"
    "uniform int is_only_render_material;\n"
    "void main() { gl_FragColor = texture2D(color_map1, v_tex_coord1); }\n";

// Function-local statics are built on first use, so steps can be installed before any other static
// of this file is ready.
std::mutex& steps_lock() {
    static std::mutex lock;
    return lock;
}

EngineFrameSteps& steps_slot() {
    static EngineFrameSteps steps;
    return steps;
}

// Returns a copy, so the steps run outside the lock and an install during a frame affects only
// later frames.
EngineFrameSteps installed_steps() {
    std::lock_guard<std::mutex> lock(steps_lock());
    return steps_slot();
}

}  // namespace

// Returns the previous steps so a caller can put them back; installing empty steps means no step
// runs.
EngineFrameSteps install_engine_frame_steps(EngineFrameSteps steps) {
    std::lock_guard<std::mutex> lock(steps_lock());
    std::swap(steps_slot(), steps);
    return steps;
}

EngineFilter* EngineFilter::create() { return create_initialised_filter<EngineFilter>(); }

EngineFilter::~EngineFilter() {
    if (_engine_texture) _engine_texture->release(true);
    if (_engine_depth) _engine_depth->release(true);
    if (_engine_framebuffer) _engine_framebuffer->release(true);
}

bool EngineFilter::init() {
    if (!init_with_fragment_shader_string(kEngineFragment, 2)) return false;
    set_is_enable(0);
    // Input 1 starts empty; resize_engine_framebuffer puts the engine texture there once a size is
    // known.
    set_input_texture_object(nullptr, true, ROTATION_FLIP_VERTICAL, 1);
    // A property write only records the size; the targets are remade at the next
    // prepare_framebuffer.
    register_property("framebuffer_size", Vector2(0, 0), "output window size of engine",
                      [this](Vector2& size) { set_engine_size(static_cast<int>(size.x), static_cast<int>(size.y)); });
    set_property_range("framebuffer_size", 0, kMaxEngineSide);
    // These two are registered without a callback, so setting them runs no code in this filter.
    register_property("is_enable_blend_engine", 1, "is_enable_blend_engine", nullptr);
    register_property("is_only_render_material", 0, "is_only_render_material", nullptr);
    return true;
}

void EngineFilter::set_engine_size(int width, int height) {
    // Equal sizes return early, so a repeated property write does not remake the targets.
    if (width == _engine_width && height == _engine_height) return;
    _engine_width = width;
    _engine_height = height;
    _size_changed = true;
}

void EngineFilter::resize_engine_framebuffer() {
    // A side below 1 leaves _size_changed set, so the remake waits until both sides are positive.
    if (!_size_changed || _engine_width < 1 || _engine_height < 1) return;
    print_log(LEVEL_DEBUG, MODULE_THREE_D_ENGINE, "setting engine_size to [%dx%d]", _engine_width, _engine_height);
    _size_changed = false;
    Context* context = Context::get_instance();
    // The framebuffer is fetched once and reused; the texture and the depth buffer are released
    // and fetched again at the new size on each change.
    if (!_engine_framebuffer) {
        FramebufferObject::Attributes attributes = FramebufferObject::_s_default_framebuffer_attributes;
        _engine_framebuffer = context->get_framebuffer_pool()->fetch_object(0, 0, &attributes);
    }
    if (_engine_texture) _engine_texture->release(true);
    TextureObject::Attributes texture_attributes = TextureObject::_s_default_texture_attributes;
    _engine_texture = context->get_texture_pool()->fetch_object(_engine_width, _engine_height, &texture_attributes);
    if (_engine_depth) _engine_depth->release(true);
    RenderbufferObject::Attributes depth_attributes = RenderbufferObject::_s_default_renderbuffer_attributes;
    _engine_depth = context->get_renderbuffer_pool()->fetch_object(_engine_width, _engine_height, &depth_attributes);
    _engine_framebuffer->bind_texture(_engine_texture);
    _engine_framebuffer->bind_renderbuffer(_engine_depth);
    set_input_texture_object(_engine_texture, true, ROTATION_FLIP_VERTICAL, 1);
    set_engine_framebuffer_id(static_cast<int>(_engine_framebuffer->get_framebuffer_id()));
}

void EngineFilter::prepare_framebuffer() {
    auto first = _input_textures.find(0);
    TextureObject* camera = first == _input_textures.end() ? nullptr : first->second.texture;
    // Without a usable camera frame the method returns before the base prepare, so nothing of this
    // filter is prepared for the frame.
    if (!camera || camera->_width < 1 || camera->_height < 1) return;
    // Until a size is set the engine draws at the camera frame's size.
    if (!_size_changed && _engine_width * _engine_height == 0 &&
        (camera->_width != _engine_width || camera->_height != _engine_height)) {
        _engine_width = camera->_width;
        _engine_height = camera->_height;
        _size_changed = true;
    }
    resize_engine_framebuffer();
    if (_engine_framebuffer) {
        _engine_framebuffer->active();
        // The engine target is cleared to transparent black, then the face-data step runs before
        // the update step.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        set_engine_camera_texture_id(static_cast<int>(camera->get_texture()));
        const EngineFrameSteps steps = installed_steps();
        if (steps.update_face_data) steps.update_face_data();
        if (steps.update) steps.update();
        _engine_framebuffer->inactive();
    }
    // The scale is the engine size over the camera size, so the output takes the engine's size:
    // engine 640 × 360 over camera 1280 × 720 gives (0.5, 0.5).
    set_texture_scale(static_cast<float>(_engine_width) / static_cast<float>(camera->_width),
                      static_cast<float>(_engine_height) / static_cast<float>(camera->_height));
    Filter::prepare_framebuffer();
}

}  // namespace ae
