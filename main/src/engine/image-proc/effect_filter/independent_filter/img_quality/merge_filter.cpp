/*
 * Merges the skin graph's results onto the frame with either the complex or the simple program.
 * init fetches pooled textures of the pass's own, bound as sticky inputs at fixed indices: the
 * look-up at 2 in both programs, plus the gray curve at 5 and the skin look-up at 6 in the complex
 * one. Byte uploads and file loads then fill those textures and set their ready flags. Each draw
 * pushes the settings and the texel size as uniforms. use_lut keeps whitening on the log curve
 * until every texture the chosen program reads holds data.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/merge_filter.h"

#include <new>

#include "engine/context/context.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/merge_shaders.h"
#include "engine/image-proc/effect_filter/independent_filter/lut_lookup.h"
#include "engine/image-proc/texture/graded_texture_load.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"
#include "engine/log/log.h"

using ae::TextureObject;

MergeFilter* MergeFilter::create(int complex) {
    return ae::create_initialised_filter<MergeFilter>(complex);
}

MergeFilter::~MergeFilter() {
    // Releases the textures the pass fetched or filled itself. A slot left null by a failed fetch
    // is skipped.
    for (TextureObject* own : {_lut, _gray, _skin}) {
        if (own) own->release(true);
    }
}

bool MergeFilter::init() {
    bool built = false;
    // The look-up fetch below uses the current table size, which is 512 x 512 until a look-up load
    // changes it.
    if (_complex) {
        built = init_with_shader_string(ae::merge_neighbour_vertex_shader(), ae::merge_complex_fragment_shader());
        _input_count = 7;
        _fetch_own(_gray, kGrayInput, kGrayWidth, 1);
        _fetch_own(_skin, kSkinInput, kSkinSide, kSkinSide);
    } else {
        built = init_with_fragment_shader_string(ae::merge_simple_fragment_shader(), 3);
    }
    _fetch_own(_lut, kLutInput, static_cast<int>(_lut_width), static_cast<int>(_lut_height));
    return built;
}

void MergeFilter::_fetch_own(TextureObject*& slot, int index, int width, int height) {
    ae::Context* context = ae::Context::get_instance();
    ae::TexturePool* pool = context ? context->get_texture_pool() : nullptr;
    // Without a context, without a texture pool, or with a size below 1, the slot stays as it was
    // and no input is bound.
    if (!pool || width < 1 || height < 1) return;
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    slot = pool->fetch_object(width, height, &attributes);
    // Sticky: the pass's own textures never hold it back while it waits for the frame.
    set_input_texture_object(slot, true, ae::ROTATION_NONE, index);
}

bool MergeFilter::_load_own(const char* what, TextureObject*& slot, int index, const uint8_t* bytes, size_t length,
                            int width, int height, bool& ready) {
    // The bytes must cover width x height RGBA texels. The gray curve needs 256 x 1 x 4 = 1024
    // bytes and the skin look-up 64 x 64 x 4 = 16384; extra bytes are accepted. For null bytes the
    // log line reports a length of 0.
    if (!bytes || width < 1 || height < 1 || length < static_cast<size_t>(width) * height * 4) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s of %d x %d refused: %zu bytes\n", what, width, height,
               bytes ? length : 0);
        return false;
    }
    if (!ae::upload_rgba_texture(bytes, width, height, slot)) return false;
    // The slot is bound again after the upload, so input `index` follows whatever texture the slot
    // then holds. Only a successful upload marks the texture ready.
    set_input_texture_object(slot, true, ae::ROTATION_NONE, index);
    ready = true;
    return true;
}

bool MergeFilter::set_lut_bytes(const uint8_t* bytes, size_t length) {
    // The float upload size is truncated to whole texels for the byte check, so 512.7 reads as
    // 512. The drawn table takes the new size only after the upload succeeds, so a refused upload
    // keeps the old size.
    const int width = static_cast<int>(settings.lut_upload_width);
    const int height = static_cast<int>(settings.lut_upload_height);
    if (!_load_own("look-up", _lut, kLutInput, bytes, length, width, height, _lut_ready)) return false;
    _set_lut_size(settings.lut_upload_width, settings.lut_upload_height);
    return true;
}

void MergeFilter::_set_lut_size(float width, float height) {
    _lut_width = width;
    _lut_height = height;
    // The cube side is derived from the width alone.
    _dimension = ae::lut_dimension(width);
}

// Whitening through a texture that never received data would tint the frame with whatever the
// pool left in it, so a file that does not decode leaves the texture not ready.
bool MergeFilter::_load_own_path(const char* what, TextureObject* slot, const std::string& path, bool& ready) {
    if (!slot || !ae::load_graded_texture(slot, path)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s image %s not loaded\n", what, path.c_str());
        return false;
    }
    ready = true;
    return true;
}

bool MergeFilter::load_lut_path(const std::string& path) {
    if (!_load_own_path("look-up", _lut, path, _lut_ready)) return false;
    // The table size comes from the texture as loaded, so a file of another size changes the
    // width, the height and the cube side.
    _set_lut_size(static_cast<float>(_lut->_width), static_cast<float>(_lut->_height));
    return true;
}

bool MergeFilter::load_gray_curve_path(const std::string& path) {
    // In the simple program, this and the skin path loader return false at once, with no load and
    // no log line.
    return _complex && _load_own_path("gray curve", _gray, path, _gray_ready);
}

bool MergeFilter::load_skin_lut_path(const std::string& path) {
    return _complex && _load_own_path("skin look-up", _skin, path, _skin_ready);
}

bool MergeFilter::set_gray_curve_bytes(const uint8_t* bytes, size_t length) {
    if (!_complex) return false;
    return _load_own("gray curve", _gray, kGrayInput, bytes, length, kGrayWidth, 1, _gray_ready);
}

bool MergeFilter::set_skin_lut_bytes(const uint8_t* bytes, size_t length) {
    if (!_complex) return false;
    return _load_own("skin look-up", _skin, kSkinInput, bytes, length, kSkinSide, kSkinSide, _skin_ready);
}

int MergeFilter::use_lut() const {
    // The simple program reads only the look-up texture, so only that one has to hold data.
    const bool ready = _lut_ready && (!_complex || (_gray_ready && _skin_ready));
    // Returns settings.lut_allowed itself rather than 1, and the shaders test use_lut == 1, so
    // only a value of 1 enables the look-up branches. For example, a complex pass with all three
    // textures ready and lut_allowed 1 gives 1, while a missing gray curve gives 0 and the log
    // curve.
    return ready ? settings.lut_allowed : 0;
}

void MergeFilter::draw() {
    ae::GLProgram& program = *_program;
    // These uniforms exist only in the complex program, so the simple program is never given them.
    if (_complex) {
        program.set_uniform_value("smooth", settings.smooth);
        program.set_uniform_value("default_smooth_mask_value", settings.default_smooth_mask_value);
        program.set_uniform_value("default_whiten_mask_value", settings.default_whiten_mask_value);
        program.set_uniform_value("use_face_mask_to_smooth", settings.use_face_mask_to_smooth);
        program.set_uniform_value("use_face_mask_to_whiten", settings.use_face_mask_to_whiten);
        program.set_uniform_value("disable_complex_whiten", settings.disable_complex_whiten);
    }
    // One texel of the current input texture. The complex vertex program places the eight
    // sharpening neighbours this far from the pixel.
    program.set_uniform_value("width_offset", 1.0f / _texture_object->_width);
    program.set_uniform_value("height_offset", 1.0f / _texture_object->_height);
    program.set_uniform_value("whiten", settings.whiten);
    program.set_uniform_value("use_lut", use_lut());
    program.set_uniform_value("width", _lut_width);
    program.set_uniform_value("height", _lut_height);
    program.set_uniform_value("dimension", _dimension);
    program.set_uniform_value("sharpness", settings.sharpness);
    Filter::draw();
}
