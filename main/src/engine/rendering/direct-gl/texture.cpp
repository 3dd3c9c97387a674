/*
 * Turns an image asset into a GL texture: it decodes the file's bytes with stb_image, or takes the
 * raw RGBA frames of a sequence asset, and uploads them into a TextureData. A grey placeholder
 * replaces the image when nothing decodes. load records the name, size, time, id and formats, then
 * _upload_image builds a new GL texture or refills the existing one when replace is set.
 * replace_image changes the source and loads in place. Sampling lives in fields, so reload and
 * set_parameters rebuild it from them.
 */
#include "engine/rendering/direct-gl/texture.h"

#include <stb_image.h>

#include <vector>

#include "engine/base/assets/asset.h"
#include "engine/base/utils/clock.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// The placeholder is 128x128 with every channel of every texel set to 250, so it is light grey and
// opaque.
constexpr int k_placeholder_size = 128;
constexpr uint8_t k_placeholder_byte = 250;
// Largest square side that can be sampled repeating.
constexpr int k_max_square_size = 1024;

// `value & (value - 1)` clears the lowest set bit, so the result is zero only with one bit set: 64
// & 63 is 0, 96 & 95 is 64.
bool is_power_of_two(int value) { return value > 0 && (value & (value - 1)) == 0; }

}  // namespace

bool is_hdr_file(const std::string& file_name) {
    // Only the last path component is searched, so a dot in a directory name does not count; the
    // test is case-sensitive, so "sky.HDR" is false.
    const size_t slash = file_name.rfind('/');
    const std::string name = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "hdr") == 0;
}

Texture::Texture(std::shared_ptr<Asset> source, uint32_t kind, uint32_t min_filter, uint32_t mag_filter,
                 uint32_t wrap_s, uint32_t wrap_t)
    : _kind(kind), _source(std::move(source)), _min_filter(min_filter), _mag_filter(mag_filter), _wrap_t(wrap_t),
      _wrap_s(wrap_s) {
    load(false);
}

Texture::Texture(const std::string& path, uint32_t kind, uint16_t mip_levels)
    : _kind(kind), _source(std::make_shared<Asset>(path, 0)), _mip_levels(mip_levels) {
    _source->read(true);
    load(false);
}

// The record is marked external, so the destructor leaves the name to whoever made it.
Texture::Texture(uint32_t gl_name) : _data(std::make_unique<TextureData>(GL_TEXTURE_2D, gl_name)) {
    _available = true;
}

Texture::~Texture() {
    _data.reset();
    _available = false;
}

void Texture::reload() {
    _available = false;
    load(false);
}

void Texture::load(bool replace) {
    // Returns without touching the current image or the recorded info.
    if (!_source || !_source->is_loaded()) return;
    _record_info();
    _upload_image(replace);
}

void Texture::_record_info() {
    _name = _source->get_path();
    _memory_size = static_cast<uint64_t>(_source->get_size());
    _load_time = current_time_ms();
    _id = bkdr_hash(_name.c_str());
    _detect_format(_name);
}

void Texture::_detect_format(const std::string& file_name) {
    // These formats also choose the stb call in load_image through `_decode_8bit`.
    if (is_hdr_file(file_name)) {
        _internal_format = GL_RGB16F;
        _pixel_format = GL_RGB;
        _pixel_type = GL_FLOAT;
        _decode_8bit = false;
    } else {
        _internal_format = GL_RGBA;
        _pixel_format = GL_RGBA;
        _pixel_type = GL_UNSIGNED_BYTE;
        _decode_8bit = true;
    }
}

void Texture::_upload_image(bool replace) {
    const std::string path = _source->get_path();
    const bool hdr = is_hdr_file(path);
    int width = 0;
    int height = 0;
    const void* pixels = nullptr;
    void* decoded = nullptr;
    if (_source->is_seq_file()) {
        // Sequence frames are not decoded; their size comes from the asset itself.
        width = _source->get_width();
        height = _source->get_height();
        // A frame is RGBA as stored; one shorter than its size says is not uploaded from.
        if (width > 0 && height > 0 && _source->get_size() >= int64_t{width} * height * 4) pixels = _source->get_data();
    } else {
        const auto* bytes = reinterpret_cast<const stbi_uc*>(_source->get_data());
        const int size = static_cast<int>(_source->get_size());
        int components = 0;
        // Requesting 4 components makes stb return RGBA whatever the file holds; `components`
        // receives the file's own count and is not used.
        decoded = hdr ? static_cast<void*>(stbi_loadf_from_memory(bytes, size, &width, &height, &components, 4))
                      : static_cast<void*>(stbi_load_from_memory(bytes, size, &width, &height, &components, 4));
        pixels = decoded;
    }
    if (!pixels) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Unable to load texture: %s\n\n", _name.c_str());
        // Returns before `_available` is set, so the texture is not marked available by this call.
        _use_placeholder();
        return;
    }
    // Runs on both paths, so size warnings show on replacement too; the repeat answer is used only
    // for a new texture.
    const bool repeat = _warn_size_and_choose_repeat(width, height);
    if (replace) {
        if (width != _width || height != _height) {
            // A size change is only logged; the image is still uploaded at its new size.
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "waring!!! the texture size is not the same with  before!!\n");
        }
        _width = width;
        _height = height;
        if (_data) {
            // The replace path always uploads as 8-bit RGBA on the 2D target.
            _data->replace_image(width, height, pixels, GL_TEXTURE_2D, GL_RGBA);
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "_texture_data is nullptr,can not replace texture!!\n");
        }
    } else {
        _data.reset();
        _width = width;
        _height = height;
        TextureSampling sampling = _sampling();
        // Repeat applies to this GL texture only; the stored wraps stay clamped, so a later
        // set_parameters brings clamping back.
        if (repeat) sampling.wrap_s = sampling.wrap_t = GL_REPEAT;
        // ES 3 takes four float components only into a four-component float format.
        _data = std::make_unique<TextureData>(width, height, pixels, GL_TEXTURE_2D, sampling, GL_RGBA,
                                              hdr ? GL_RGBA16F : GL_RGBA, !hdr);
    }
    // Only stb's buffer is freed; a sequence frame's pixels belong to the asset.
    if (decoded) stbi_image_free(decoded);
    _available = true;
}

// Warns of sizes that sample badly on older GPUs. A square power of two up to 1024 with both wraps
// clamped is sampled repeating (the stored wraps stay), which the answer says.
bool Texture::_warn_size_and_choose_repeat(int width, int height) const {
    const std::string name = _source->get_path();
    const char* path = name.c_str();
    // E.g. 512x256 warns as not square, 300x300 as not 2^N, 2048x2048 as too big; 512x512 with
    // both wraps clamped answers true.
    if (width != height) {
        print_log(LEVEL_WARN, MODULE_DEFAULT, "Texture[%s width:%d, height:%d] width != height", path, width, height);
    } else if (!is_power_of_two(width)) {
        print_log(LEVEL_WARN, MODULE_DEFAULT, "Texture[%s width:%d, height:%d] size is not 2^N", path, width, height);
    } else if (width > k_max_square_size) {
        print_log(LEVEL_WARN, MODULE_DEFAULT, "Texture[%s width:%d, height:%d] is too big.", path, width, height);
    } else {
        return _wrap_s == GL_CLAMP_TO_EDGE && _wrap_t == GL_CLAMP_TO_EDGE;
    }
    return false;
}

void Texture::_use_placeholder() {
    // 128 * 128 * 4 = 65536 bytes, all 250.
    const std::vector<uint8_t> grey(size_t{k_placeholder_size} * k_placeholder_size * 4, k_placeholder_byte);
    _data = std::make_unique<TextureData>(k_placeholder_size, k_placeholder_size, grey.data(), GL_TEXTURE_2D,
                                          _sampling(), GL_RGBA, GL_RGBA, true);
}

void Texture::replace_image(const std::string& path) {
    // A sequence source keeps its asset and rereads it under the new path; a read that fails makes
    // load return early.
    if (_source && _source->is_seq_file()) {
        _source->set_path(path);
        _source->read(true);
        load(true);
        return;
    }
    // A separate asset is read first, so a file that fails leaves `_source` and the current image
    // in place.
    auto source = std::make_shared<Asset>(path, 0);
    source->read(true);
    if (!source->is_loaded()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "asset create failed!\n");
        return;
    }
    _source = std::move(source);
    load(true);
}

void Texture::bind(uint32_t unit) const {
    if (_available && _data) _data->bind(unit);
}

void Texture::set_parameters(uint32_t min_filter, uint32_t mag_filter, uint32_t wrap_s, uint32_t wrap_t) {
    // Ignored while unavailable; the new values are not stored either.
    if (!_available || !_data) return;
    _min_filter = min_filter;
    _mag_filter = mag_filter;
    _wrap_s = wrap_s;
    _wrap_t = wrap_t;
    _data->set_parameters(_sampling());
}

uint32_t Texture::get_texture_id() const { return _available && _data ? _data->get_name() : 0; }

// Defaults to the 2D target when no record exists.
uint32_t Texture::get_target() const { return _data ? _data->get_target() : GL_TEXTURE_2D; }

TextureData* Texture::get_external_data() const { return _data && _data->is_external() ? _data.get() : nullptr; }

void* Texture::load_image(const std::string& path, int& width, int& height, int& components) const {
    Asset file(path, 0);
    file.read(true);
    if (!file.is_loaded()) return nullptr;
    // `components` is set to the requested count, not the file's own.
    components = is_hdr_file(path) ? 3 : 4;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.get_data());
    const int size = static_cast<int>(file.get_size());
    int found = 0;
    // 8-bit decoding unless the last format detection saw an ".hdr" file.
    if (_decode_8bit) return stbi_load_from_memory(bytes, size, &width, &height, &found, components);
    return stbi_loadf_from_memory(bytes, size, &width, &height, &found, components);
}

void Texture::free_image(void* pixels) { stbi_image_free(pixels); }

}  // namespace ae
