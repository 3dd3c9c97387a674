// One GL texture name and the target it is bound to. A record that wraps a texture made elsewhere
// never deletes it: its maker keeps it.
#pragma once

#include <cstdint>

namespace ae {

struct TextureSampling {
    uint32_t min_filter;
    uint32_t mag_filter;
    uint32_t wrap_s;
    uint32_t wrap_t;
};

class TextureData {
public:
    // A new name holding the pixels. `strip_upload` sends large 8-bit images in strips of about
    // 1 MiB instead of one call.
    TextureData(int width, int height, const void* pixels, uint32_t target, const TextureSampling& sampling,
                uint32_t pixel_format, uint32_t internal_format, bool strip_upload);
    // A new name with its sampling set and no storage.
    TextureData(uint32_t target, const TextureSampling& sampling);
    // Wraps a name that someone else owns.
    TextureData(uint32_t target, uint32_t existing_name);
    virtual ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    void set_parameters(const TextureSampling& sampling);
    // Level 0 anew, 8-bit, `format` as both internal and pixel format.
    void replace_image(int width, int height, const void* pixels, uint32_t target, uint32_t format);
    void bind(uint32_t unit) const;

    uint32_t get_target() const { return _target; }
    uint32_t get_name() const { return _name; }
    bool is_external() const { return _external; }

private:
    void _generate(uint32_t target, const TextureSampling& sampling);
    void _upload(int width, int height, const void* pixels, uint32_t pixel_format, uint32_t internal_format,
                 bool strip_upload);

    uint32_t _target = 0;
    uint32_t _name = 0;
    bool _external = false;
};

}  // namespace ae
