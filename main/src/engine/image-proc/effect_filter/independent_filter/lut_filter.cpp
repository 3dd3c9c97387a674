/*
 * Implements the lookup filter. Property setters run on another thread and write the two Table
 * records under _tables_mutex. prepare_textures runs on the render thread, reads the records under
 * the same lock, picks a table, binds it as input 1 and uploads its size and intensity. Loading
 * the case table leaves the global table alone, but loading or uploading a global table turns the
 * case table off. Because prepare_textures prefers the case table whenever it is usable, the most
 * recent choice wins.
 */
#include "engine/image-proc/effect_filter/independent_filter/lut_filter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>

#include "engine/context/context.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/lut_lookup.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/texture/graded_texture_load.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// When intensity is 0.01 or less, the input passes through untouched, alpha included. Otherwise
// the result's alpha is forced to 1.0.
std::string fragment_shader() {
    return "precision highp float;\n"
           "varying highp vec2 v_tex_coord;\n"
           "uniform sampler2D color_map;\n"
           "uniform sampler2D color_map1;\n"
           "uniform float width;\n"
           "uniform float height;\n"
           "uniform float dimension;\n"
           "uniform float intensity;\n" +
           lut_lookup_glsl() +
           "void main() {\n"
           "    vec4 c = texture2D(color_map, v_tex_coord);\n"
           "    if (intensity > 0.01) {\n"
           "        c = vec4(mix(c.rgb, lut_lookup(color_map1, c.rgb, width, height, dimension), intensity), 1.0);\n"
           "    }\n"
           "    gl_FragColor = c;\n"
           "}\n";
}

// For example, 1.7 gives 1 and -0.2 gives 0. A NaN gives 0, because std::max returns its first
// argument when the comparison is false.
float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

}  // namespace

bool LUTFilter::Table::usable() const { return on && texture && texture->_width >= 1 && texture->_height >= 1; }

LUTFilter* LUTFilter::create(bool allow_fb_fetch) { return create_initialised_filter<LUTFilter>(allow_fb_fetch); }

LUTFilter::LUTFilter(bool allow_fb_fetch) : _allow_fb_fetch(allow_fb_fetch) {}

LUTFilter::~LUTFilter() {
    if (_global.texture) _global.texture->release(true);
    if (_case.texture) _case.texture->release(true);
}

bool LUTFilter::init() {
    // Reading the frame in place saves the input texture and a copy where the GPU allows it.
    _is_fb_fetch = _allow_fb_fetch && !GLProgram::get_fb_fetch_header().empty();
    // If the program fails to build, no locations are read and no properties are registered.
    if (!init_with_fragment_shader_string(fragment_shader(), 2)) return false;
    _intensity_location = _program->get_uniform_location("intensity");
    _width_location = _program->get_uniform_location("width");
    _height_location = _program->get_uniform_location("height");
    _dimension_location = _program->get_uniform_location("dimension");
    // Input 1 stays empty until prepare_textures finds a usable table.
    set_input_texture_object(nullptr, true, ROTATION_NONE, 1);
    _register_properties();
    return true;
}

void LUTFilter::_register_properties() {
    // Each property forwards to the public setter, so property updates get the same locking and
    // clamping as direct calls.
    register_property("intensity", 0.0f, "lut property", [this](float& value) { set_intensity(value); });
    register_property("global_intensity", 0.0f, "lut property", [this](float& value) { set_global_intensity(value); });
    register_property("res_path", std::string(), "lut texture resource path",
                      [this](std::string& path) { load_case_lut(path); });
    register_property("global_path", std::string(), "lut texture resource path",
                      [this](std::string& path) { load_global_lut(path); });
    // Only bytes the helper copied with their length can be read safely; a bare pointer set
    // without one is refused.
    register_property<unsigned char*>("texture_byte_array", nullptr, "lut texture id", [this](unsigned char*& bytes) {
        // The length passed is the one the helper reports for these bytes; the upload refuses the
        // bytes if that length is below width x height x 4.
        upload_global_lut_pixels(bytes, _property_helper->copied_length("texture_byte_array", bytes));
    });
    register_property("texture_width", 0.0f, "lut texture width", [this](float& value) { set_texture_width(value); });
    // The range limits the property only; a direct call to set_texture_width is not limited.
    set_property_range("texture_width", 0, k_max_lut_side);
    register_property("texture_height", 0.0f, "lut texture height",
                      [this](float& value) { set_texture_height(value); });
    set_property_range("texture_height", 0, k_max_lut_side);
    // Only 0 has an effect. Any other value does not turn the case table back on; only
    // load_case_lut does that.
    register_property("has_case_pixel", 1, "lut has_case_pixel", [this](int& value) {
        if (value == 0) disable_case_lut();
    });
}

void LUTFilter::set_intensity(float value) {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    _case.intensity = clamp01(value);
}

void LUTFilter::set_global_intensity(float value) {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    _global.intensity = clamp01(value);
}

void LUTFilter::disable_case_lut() {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    _case.on = false;
}

void LUTFilter::set_texture_width(float value) {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    _upload_width = value;
}

void LUTFilter::set_texture_height(float value) {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    _upload_height = value;
}

// The lock is held through the whole decode. On failure the table's on flag and its size stay
// unchanged, although a texture created just above is kept.
bool LUTFilter::_load(Table& table, const std::string& path) {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    if (!table.texture) table.texture = TextureObject::create(0, 0, nullptr);
    if (!table.texture || !load_graded_texture(table.texture, path)) return false;
    table.width = static_cast<float>(table.texture->_width);
    table.height = static_cast<float>(table.texture->_height);
    // For example, a 512-pixel-wide image gives an edge of 64.
    table.dimension = lut_dimension(table.width);
    table.on = true;
    return true;
}

bool LUTFilter::load_case_lut(const std::string& path) { return _load(_case, path); }

bool LUTFilter::load_global_lut(const std::string& path) {
    if (!_load(_global, path)) return false;
    std::lock_guard<std::mutex> lock(_tables_mutex);
    // The case table's texture and intensity are kept; only its flag is cleared, so the global
    // table is drawn.
    _case.on = false;
    return true;
}

bool LUTFilter::upload_global_lut_pixels(const unsigned char* bytes, size_t length) {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    // Truncates toward zero: a width of 511.9 is read as 511.
    const int width = static_cast<int>(_upload_width);
    const int height = static_cast<int>(_upload_height);
    // A 512 x 512 table needs 1,048,576 bytes.
    if (!bytes || width < 1 || height < 1 || length < static_cast<size_t>(width) * height * 4) {
        print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "LUTFilter: refused %zu table bytes for a %d x %d table\n", length, width,
                  height);
        return false;
    }
    // The texture is reused when its size matches. Otherwise a new one is fetched before the old
    // one is released, so a failed fetch leaves the table in force untouched.
    if (!_global.texture || _global.texture->_width != width || _global.texture->_height != height) {
        Context* context = Context::get_instance();
        TexturePool* pool = context ? context->get_texture_pool() : nullptr;
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        TextureObject* fresh = pool ? pool->fetch_object(width, height, &attributes) : nullptr;
        if (!fresh) {
            print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "LUTFilter: no texture for a %d x %d table\n", width, height);
            return false;
        }
        if (_global.texture) _global.texture->release(true);
        _global.texture = fresh;
    }
    // The byte count was checked above against width x height x 4.
    _global.texture->upload_pixels(const_cast<unsigned char*>(bytes));
    _global.width = _upload_width;
    _global.height = _upload_height;
    _global.dimension = lut_dimension(_global.width);
    _global.on = true;
    _case.on = false;
    return true;
}

// Without a table the intensity is 0, so the shader skips the lookup. The size uniforms keep their
// last values, which nothing reads.
void LUTFilter::_upload_uniforms(float intensity, const Table* table) {
    glUniform1f(_intensity_location, table ? intensity : 0.0f);
    if (!table) return;
    glUniform1f(_width_location, table->width);
    glUniform1f(_height_location, table->height);
    glUniform1f(_dimension_location, table->dimension);
}

void LUTFilter::prepare_textures() {
    // The lock covers both the choice and the upload, so a setter cannot swap the table between
    // them.
    std::lock_guard<std::mutex> lock(_tables_mutex);
    // The case table is preferred whenever it is usable; otherwise the global table is used, and
    // otherwise nothing.
    const Table* table = _case.usable() ? &_case : _global.usable() ? &_global : nullptr;
    set_input_texture_object(table ? table->texture : nullptr, true, ROTATION_NONE, 1);
    _upload_uniforms(table ? table->intensity : 0.0f, table);
    Filter::prepare_textures();
}

}  // namespace ae
