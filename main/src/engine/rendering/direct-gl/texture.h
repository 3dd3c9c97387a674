// A texture of the direct-GL renderer. An image texture keeps the encoded bytes of its file for as
// long as it lives, so it can decode and upload again after the context was lost (reload) and can
// switch to another file or another frame of an image sequence in place.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/rendering/direct-gl/texture_data.h"
#include "engine/rendering/resource-manager/resource.h"

namespace ae {

class Asset;

// True when the text after the last '.' of the file name is exactly "hdr".
bool is_hdr_file(const std::string& file_name);

class Texture : public Resource {
public:
    // Loads from the asset, which already holds the file's bytes.
    Texture(std::shared_ptr<Asset> source, uint32_t kind, uint32_t min_filter, uint32_t mag_filter, uint32_t wrap_s,
            uint32_t wrap_t);
    // Reads the file itself (a missing one is reported), then loads.
    Texture(const std::string& path, uint32_t kind, uint16_t mip_levels);
    // Wraps a 2D texture made elsewhere; available at once, and never deletes it.
    explicit Texture(uint32_t gl_name);
    // Deletes the GL texture unless wrapped: runs with a GL context current.
    ~Texture() override;

    void reload() override;

    // Records the source's name and formats, then decodes and uploads; nothing without a loaded
    // source. `replace` re-fills the existing GL texture in place.
    void load(bool replace);
    // Shows another file (or another frame of the sequence the source reads) in place; a file
    // that does not load leaves the old image.
    void replace_image(const std::string& path);
    // Nothing while unavailable.
    void bind(uint32_t unit) const;
    void set_parameters(uint32_t min_filter, uint32_t mag_filter, uint32_t wrap_s, uint32_t wrap_t);

    // The GL name while available, else 0.
    uint32_t get_texture_id() const;
    uint32_t get_target() const;
    int get_resource_type() const { return RESOURCE_TEXTURE; }
    uint32_t get_kind() const { return _kind; }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    void set_width(int width) { _width = width; }
    void set_height(int height) { _height = height; }
    // The record of a wrapped texture, else null.
    TextureData* get_external_data() const;
    uint32_t get_internal_format() const { return _internal_format; }

    // A face file decoded as this texture's formats ask (3 components for ".hdr", else 4; floats
    // unless decode_8bit); null when it does not load or decode. Free with free_image.
    void* load_image(const std::string& path, int& width, int& height, int& components) const;
    static void free_image(void* pixels);

protected:
    Texture() = default;

    void _detect_format(const std::string& file_name);
    TextureSampling _sampling() const { return {_min_filter, _mag_filter, _wrap_s, _wrap_t}; }

    std::unique_ptr<TextureData> _data;
    uint32_t _kind = TEXTURE_IMAGE;
    std::shared_ptr<Asset> _source;
    uint32_t _min_filter = GL_LINEAR;
    uint32_t _mag_filter = GL_LINEAR;
    uint32_t _wrap_t = GL_CLAMP_TO_EDGE;
    uint32_t _wrap_s = GL_CLAMP_TO_EDGE;
    int _width = 128;
    int _height = 128;
    uint32_t _internal_format = GL_RGBA;
    uint32_t _pixel_format = GL_RGBA;
    uint32_t _pixel_type = GL_UNSIGNED_BYTE;
    bool _decode_8bit = true;
    uint16_t _mip_levels = 0;

private:
    void _record_info();
    void _upload_image(bool replace);
    void _use_placeholder();
    bool _warn_size_and_choose_repeat(int width, int height) const;
};

}  // namespace ae
