/*
 * Loads a cube map by deriving six face file names from the texture's path, one set for each mip
 * level. Each face is uploaded with glTexImage2D into a TextureData created for the cube target.
 * The constructor and reload both go through _load_faces. _load_faces also records the size of
 * level 0 and a byte count of the decoded faces.
 */
#include "engine/rendering/direct-gl/cube_texture.h"

#include <cmath>

#include "engine/base/utils/clock.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// The order matches the consecutive GL targets +X, -X, +Y, -Y, +Z, -Z, so a face index added to
// GL_TEXTURE_CUBE_MAP_POSITIVE_X names its target.
constexpr const char* k_face_suffixes[6] = {"_px", "_nx", "_py", "_ny", "_pz", "_nz"};

}  // namespace

CubeTexture::CubeTexture(const std::string& path, uint16_t mip_levels) {
    _kind = TEXTURE_CUBE;
    _name = path;
    _id = bkdr_hash(path.c_str());
    _load_time = current_time_ms();
    _mip_levels = mip_levels;
    _detect_format(path);
    _load_faces();
}

void CubeTexture::reload() {
    _data.reset();
    _available = false;
    // Zeroed because _load_faces adds each face's bytes to it.
    _memory_size = 0;
    _load_faces();
}

void CubeTexture::_load_faces() {
    const size_t dot = _name.rfind('.');
    // Without an extension no face names can be built, so it returns before creating texture data
    // or setting _available.
    if (dot == std::string::npos) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "invalid cube texture file name\n");
        return;
    }
    const std::string base = _name.substr(0, dot);
    const std::string extension = _name.substr(dot);
    _data = std::make_unique<TextureData>(GL_TEXTURE_CUBE_MAP, _sampling());
    if (_mip_levels != 0) {
        _data->set_parameters({GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    }
    // Faces are packed rows; 3-component rows of odd width would be misread at the default 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The bound is read on every pass, so the recount below changes how many levels are read.
    // Example: a 512-wide first face gives log2(512) = 9, so levels 0 to 9 are read, 10 in all.
    for (int level = 0; level <= _mip_levels; ++level) {
        for (int face = 0; face < 6; ++face) {
            const std::string file = _mip_levels != 0
                                         ? base + "_" + std::to_string(level) + k_face_suffixes[face] + extension
                                         : base + k_face_suffixes[face] + extension;
            int width = 0, height = 0, components = 0;
            void* pixels = load_image(file, width, height, components);
            // The chain runs down to 1x1 from the size of the first face.
            if (level == 0 && face == 0 && width > 0 && _mip_levels != 0) {
                _mip_levels = static_cast<uint16_t>(std::log2(static_cast<double>(width)));
            }
            // A face that fails to load is logged and skipped; the remaining faces and levels are
            // still uploaded.
            if (!pixels) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "could not load %s\n", file.c_str());
                continue;
            }
            // Counts decoded bytes: 3 components of a 256x256 face add 196608.
            _memory_size += static_cast<uint64_t>(components) * width * height;
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, static_cast<GLint>(_internal_format), width,
                         height, 0, _pixel_format, _pixel_type, pixels);
            const GLenum error = glGetError();
            if (error != GL_NO_ERROR) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create_cube_texture(%d)!\n", int(error));
            free_image(pixels);
            if (level == 0) {
                _width = width;
                _height = height;
            }
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    _available = true;
}

}  // namespace ae
