/*
 * Owns one GL texture name: it generates the name, sets the four sampling parameters, and uploads
 * pixels in one call or, for large 8-bit images, in row strips. A third constructor wraps a name
 * made elsewhere, which the destructor then leaves alone. Each method that changes the texture
 * binds the name to its target first, because GL parameter and image calls act on the bound
 * texture.
 */
#include "engine/rendering/direct-gl/texture_data.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/log/log.h"

namespace ae {

namespace {

// Texels of one upload call: 1 MiB of 8-bit RGBA.
constexpr int64_t k_strip_texels = 262144;

}  // namespace

TextureData::TextureData(int width, int height, const void* pixels, uint32_t target, const TextureSampling& sampling,
                         uint32_t pixel_format, uint32_t internal_format, bool strip_upload) {
    _generate(target, sampling);
    _upload(width, height, pixels, pixel_format, internal_format, strip_upload);
}

TextureData::TextureData(uint32_t target, const TextureSampling& sampling) {
    _generate(target, sampling);
    print_log(LEVEL_INFO, MODULE_DEFAULT, "videotexture gen texture id %u", _name);
}

// Neither binds the name nor sets any parameter.
TextureData::TextureData(uint32_t target, uint32_t existing_name)
    : _target(target), _name(existing_name), _external(true) {}

TextureData::~TextureData() {
    // Zero means nothing was generated.
    if (_external || _name == 0) return;
    print_log(LEVEL_INFO, MODULE_DEFAULT, "glissue texturedata dtor %u", _name);
    glDeleteTextures(1, &_name);
}

void TextureData::_generate(uint32_t target, const TextureSampling& sampling) {
    _target = target;
    glGenTextures(1, &_name);
    glBindTexture(_target, _name);
    glTexParameterf(_target, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(sampling.min_filter));
    glTexParameterf(_target, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(sampling.mag_filter));
    glTexParameteri(_target, GL_TEXTURE_WRAP_S, static_cast<GLint>(sampling.wrap_s));
    glTexParameteri(_target, GL_TEXTURE_WRAP_T, static_cast<GLint>(sampling.wrap_t));
}

void TextureData::_upload(int width, int height, const void* pixels, uint32_t pixel_format,
                          uint32_t internal_format, bool strip_upload) {
    // Only unsized RGB and RGBA count as bytes; any other format is uploaded as floats in the
    // single-call path.
    const bool bytes = internal_format == GL_RGB || internal_format == GL_RGBA;
    const int64_t texels = int64_t{width} * height;
    // E.g. 512x512 is exactly 262144 texels and goes in one call; 1024x1024 goes in strips unless
    // striping is off.
    if (texels <= k_strip_texels || !strip_upload) {
        glTexImage2D(_target, 0, static_cast<GLint>(internal_format), width, height, 0, pixel_format,
                     bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, pixels);
        return;
    }
    // Storage is allocated first with no data; the strips then fill it.
    glTexImage2D(_target, 0, static_cast<GLint>(internal_format), width, height, 0, pixel_format, GL_UNSIGNED_BYTE,
                 nullptr);
    // E.g. width 2048 gives 128 rows per strip, so 2048x2048 takes 16 calls; a width above 262144
    // still gets 1 row.
    const int rows_per_strip = static_cast<int>(std::max<int64_t>(1, k_strip_texels / width));
    const int64_t texel_bytes = pixel_format == GL_RGB ? 3 : 4;
    // Rows are packed; the default alignment of 4 would misread 3-byte rows of odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int row = 0; row < height; row += rows_per_strip) {
        // The last strip is clipped: with height 1000 and 128-row strips, the one at row 896 holds
        // 104 rows.
        const int rows = std::min(rows_per_strip, height - row);
        // The offset is computed in 64 bits so large images do not overflow int.
        const auto* strip = static_cast<const uint8_t*>(pixels) + int64_t{row} * width * texel_bytes;
        glTexSubImage2D(_target, 0, 0, row, width, rows, pixel_format, GL_UNSIGNED_BYTE, strip);
    }
    // Restores GL's default alignment for uploads that follow elsewhere.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void TextureData::set_parameters(const TextureSampling& sampling) {
    glBindTexture(_target, _name);
    glTexParameteri(_target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(sampling.min_filter));
    glTexParameteri(_target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(sampling.mag_filter));
    glTexParameteri(_target, GL_TEXTURE_WRAP_S, static_cast<GLint>(sampling.wrap_s));
    glTexParameteri(_target, GL_TEXTURE_WRAP_T, static_cast<GLint>(sampling.wrap_t));
}

void TextureData::replace_image(int width, int height, const void* pixels, uint32_t target, uint32_t format) {
    glBindTexture(_target, _name);
    // Binds to the stored target but uploads to the given one; `format` serves as both internal
    // and pixel format.
    glTexImage2D(target, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

void TextureData::bind(uint32_t unit) const {
    // `unit` is the GL enum, such as GL_TEXTURE0 plus an index, not a bare index.
    glActiveTexture(unit);
    glBindTexture(_target, _name);
}

}  // namespace ae
