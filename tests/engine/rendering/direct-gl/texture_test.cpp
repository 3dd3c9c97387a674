// The texture family: uploads, size warnings and wraps, strip uploads, placeholders, float images,
// cube maps with and without mip chains, wrapped GL names and in-place frame changes.
#include "engine/rendering/direct-gl/texture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <memory>

#include "engine/rendering/direct-gl/cube_texture.h"
#include "seq_fixture.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

class TextureTest : public DirectGlTest {
protected:
    // Loads through the resource manager as a plain 2D image texture.
    std::shared_ptr<Texture> image(const std::string& path) {
        return ResourceManager::get_instance()->create_texture(path, TEXTURE_IMAGE);
    }
    // Leaves the texture bound to GL_TEXTURE_2D after the query.
    static GLint parameter(const Texture& texture, GLenum name) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, texture.get_texture_id());
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
};

// Only a square power-of-two size below the limit keeps GL_REPEAT with no warning. Non-square,
// non-power-of-two and oversized images each log their own one warning, fall back to
// GL_CLAMP_TO_EDGE, and still load.
TEST_F(TextureTest, SizesDecideTheWarningAndWhetherClampedWrapsRepeat) {
    const struct {
        unsigned width, height;
        const char* warning;  // null: none
        GLint wrap;
    } cases[] = {
        {256, 256, nullptr, GL_REPEAT},
        {256, 128, "width != height", GL_CLAMP_TO_EDGE},
        {1000, 1000, "size is not 2^N", GL_CLAMP_TO_EDGE},
        {2048, 2048, "is too big.", GL_CLAMP_TO_EDGE},
    };
    for (const auto& size : cases) {
        SCOPED_TRACE(size.width);
        const std::string path = write_png("i" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png",
                                           size.width, size.height);
        log.clear();
        on_gl([&] {
            std::shared_ptr<Texture> texture = image(path);
            ASSERT_TRUE(texture->is_available());
            EXPECT_EQ(texture->get_width(), int(size.width));
            EXPECT_EQ(texture->get_height(), int(size.height));
            EXPECT_EQ(parameter(*texture, GL_TEXTURE_WRAP_S), size.wrap);
            EXPECT_EQ(parameter(*texture, GL_TEXTURE_WRAP_T), size.wrap);
        });
        // The log is cleared per case, so each warning must appear in its own case and in no
        // other.
        for (const char* warning : {"width != height", "size is not 2^N", "is too big."}) {
            const bool expected = size.warning && std::string(size.warning) == warning;
            EXPECT_EQ(log.contains(warning), expected) << warning;
        }
    }
}

TEST_F(TextureTest, ALargeImageSentInStripsReadsBackExactly) {
    const int size = 2048;
    std::vector<uint8_t> rgba(size_t{size} * size * 4);
    // Adding the row number shifts the pattern from row to row. Example: the first byte of row 1
    // is index 8192, and 8192·7 + 1 = 57345, whose low byte is 1.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 7 + i / (size * 4)) & 0xFF);
    const std::string path = dir.write_file("big.png", png(size, size, rgba));
    on_gl([&] {
        std::shared_ptr<Texture> texture = image(path);
        ASSERT_TRUE(texture->is_available());
        const std::vector<uint8_t> texels = read_texture(texture->get_texture_id(), size, size);
        // The file's top row is the texture's first row, and so the first row read back.
        EXPECT_TRUE(texels == rgba);
    });
}

// A file that fails to decode still gives a texture object, but with no GL name, unavailable, and
// a size of 128 by 128.
TEST_F(TextureTest, AnUndecodableFileGivesAnUnavailablePlaceholderOfTheOldSize) {
    const std::string path = dir.write_file("broken.png", "not an image");
    on_gl([&] {
        std::shared_ptr<Texture> texture = image(path);
        EXPECT_FALSE(texture->is_available());
        EXPECT_EQ(texture->get_texture_id(), 0u);
        EXPECT_EQ(texture->get_width(), 128);
        EXPECT_EQ(texture->get_height(), 128);
    });
    EXPECT_TRUE(log.contains("Unable to load texture: " + path));
}

TEST_F(TextureTest, AnHdrFileIsSampledAsItsFloats) {
    // The 2.0 component is above 1, so reading it back unchanged shows float storage rather than
    // 8-bit storage.
    const float rgb[] = {0.25f, 0.5f, 2.0f, 0.25f, 0.5f, 2.0f, 0.25f, 0.5f, 2.0f, 0.25f, 0.5f, 2.0f};
    const std::string path = dir.path() + "/light.hdr";
    ASSERT_NE(stbi_write_hdr(path.c_str(), 2, 2, 3, rgb), 0);
    on_gl([&] {
        std::shared_ptr<Texture> texture = image(path);
        ASSERT_TRUE(texture->is_available());
        const std::vector<float> texels = read_texture<float>(texture->get_texture_id(), 2, 2);
        // The three channels come back as written, and the alpha reads as 1.
        EXPECT_EQ(std::vector<float>(texels.begin(), texels.begin() + 4), (std::vector<float>{0.25f, 0.5f, 2.0f, 1.0f}));
    });
    EXPECT_TRUE(is_hdr_file("a/light.hdr"));
    // Only a final name ending in lower-case ".hdr" counts: an upper-case suffix, a ".hdr"
    // directory, or a bare "hdr" does not.
    for (const char* name : {"photo.HDR", "light.hdr/photo.png", "hdr"}) EXPECT_FALSE(is_hdr_file(name)) << name;
}

// A cube's six faces, each one colour: red, green, blue, yellow, cyan, magenta.
constexpr uint8_t k_face_colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                         {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
// The face suffixes follow GL's consecutive cube-face order (+X, -X, +Y, -Y, +Z, -Z), so a face
// index added to GL_TEXTURE_CUBE_MAP_POSITIVE_X names that face.
constexpr const char* k_faces[6] = {"_px", "_nx", "_py", "_ny", "_pz", "_nz"};

// Attaches one level of one face to a temporary framebuffer, reads it, then binds the default
// framebuffer and deletes the temporary one.
std::vector<uint8_t> read_face(GLuint cube, int face, int level, int size) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube, level);
    std::vector<uint8_t> pixels = read_pixels(0, 0, size, size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

TEST_F(TextureTest, ACubeReadsItsSixFacesInAxisOrder) {
    for (int face = 0; face < 6; ++face) {
        const uint8_t* c = k_face_colours[face];
        write_png(std::string("sky") + k_faces[face] + ".jpg", 4, 4, c[0], c[1], c[2]);
    }
    on_gl([&] {
        // Given "sky.jpg", the cube loads sky_px.jpg through sky_nz.jpg: the face suffix goes
        // before the extension.
        std::shared_ptr<Texture> cube = ResourceManager::get_instance()->create_texture(dir.path() + "/sky.jpg", 3);
        ASSERT_TRUE(cube->is_available());
        EXPECT_EQ(cube->get_kind(), 3u);
        // Six faces of 4 by 4 texels at four bytes each: 384 bytes.
        EXPECT_EQ(cube->get_memory_size(), 6u * 4 * 4 * 4);
        for (int face = 0; face < 6; ++face) {
            const uint8_t* c = k_face_colours[face];
            EXPECT_EQ(read_face(cube->get_texture_id(), face, 0, 4), solid(16, c[0], c[1], c[2], 255)) << face;
        }
    });
}

// Levels 0 to 6 halve the face size from 64 down to 1 texel, and the green channel, level·40 (0 to
// 240), marks each level so a level read from the wrong file shows up.
TEST_F(TextureTest, ACubeWithMipLevelsReadsEveryLevelDownToOneTexel) {
    for (int level = 0; level <= 6; ++level) {
        for (int face = 0; face < 6; ++face) {
            const uint8_t* c = k_face_colours[face];
            const unsigned size = 64u >> level;
            write_png("sky_" + std::to_string(level) + k_faces[face] + ".jpg", size, size, c[0], uint8_t(level * 40),
                      c[2]);
        }
    }
    on_gl([&] {
        auto cube = std::make_shared<CubeTexture>(dir.path() + "/sky.jpg", 1);
        ASSERT_TRUE(cube->is_available());
        EXPECT_EQ(cube->get_mip_levels(), 6);
        for (int level = 0; level <= 6; ++level) {
            // Face 5 is -Z (magenta) and only one texel is read, which is also the whole of the
            // last level.
            const std::vector<uint8_t> texel = read_face(cube->get_texture_id(), 5, level, 1);
            EXPECT_EQ(texel, solid(1, 255, uint8_t(level * 40), 255, 255)) << level;
        }
    });
    EXPECT_FALSE(log.contains("could not load"));
}

TEST_F(TextureTest, ACubeNameWithoutADotStaysUnavailable) {
    // The base name has no dot, so there is nowhere to insert the face suffixes.
    on_gl([&] { EXPECT_FALSE(std::make_shared<CubeTexture>(dir.path() + "/sky", 0)->is_available()); });
    EXPECT_TRUE(log.contains("invalid cube texture file name"));
}

TEST_F(TextureTest, AWrappedNameOutlivesItsTexture) {
    on_gl([&] {
        GLuint name = 0;
        glGenTextures(1, &name);
        // A generated name becomes a texture only once it is bound, so without this call
        // glIsTexture would be false below whatever the wrapper did.
        glBindTexture(GL_TEXTURE_2D, name);
        {
            Texture wrapped(name);
            EXPECT_TRUE(wrapped.is_available());
            EXPECT_EQ(wrapped.get_texture_id(), name);
            EXPECT_NE(wrapped.get_external_data(), nullptr);
        }
        // The wrapper does not delete a name it did not make, so the test deletes it itself.
        EXPECT_TRUE(glIsTexture(name));
        glDeleteTextures(1, &name);
    });
}

TEST_F(TextureTest, ReplacingASequenceFrameShowsItInPlace) {
    SeqSpec spec;
    spec.width = 2;
    spec.height = 2;
    // Two texels of four bytes each give a row size of 8.
    spec.row_size = 8;
    dir.write_file("fire.seq", make_seq_file(spec));
    on_gl([&] {
        // The "_0" before the extension picks frame 0 of fire.seq.
        std::shared_ptr<Texture> texture = image(dir.path() + "/fire_0.seq");
        ASSERT_TRUE(texture->is_available());
        const GLuint name = texture->get_texture_id();
        EXPECT_EQ(read_texture(name, 2, 2), seq_frame_pixels(spec, 0));
        texture->replace_image(dir.path() + "/fire_2.seq");
        // The frame is replaced in place, so the GL name stays the same.
        EXPECT_EQ(texture->get_texture_id(), name);
        EXPECT_EQ(read_texture(name, 2, 2), seq_frame_pixels(spec, 2));
    });
}

TEST_F(TextureTest, AFileThatDoesNotLoadKeepsTheOldImage) {
    const std::string path = write_png("a.png", 2, 2, 1, 2, 3);
    on_gl([&] {
        std::shared_ptr<Texture> texture = image(path);
        // A path that fails to load is logged and leaves the old 2 by 2 image as it was.
        texture->replace_image(dir.path() + "/absent.png");
        EXPECT_EQ(read_texture(texture->get_texture_id(), 2, 2), solid(4, 1, 2, 3, 255));
        // A different size is logged as a warning but still replaces the image, and the width
        // follows it.
        texture->replace_image(write_png("b.png", 4, 4, 9, 8, 7));
        EXPECT_EQ(texture->get_width(), 4);
        EXPECT_EQ(read_texture(texture->get_texture_id(), 4, 4), solid(16, 9, 8, 7, 255));
    });
    EXPECT_TRUE(log.contains("asset create failed!"));
    EXPECT_TRUE(log.contains("the texture size is not the same with  before!!"));
}

TEST_F(TextureTest, ReloadMakesAFreshNameFromTheKeptBytes) {
    const std::string path = write_png("a.png", 2, 2, 5, 6, 7);
    on_gl([&] {
        std::shared_ptr<Texture> texture = image(path);
        // The file is deleted before reload, so the reload must rebuild from the bytes kept in
        // memory.
        std::remove(path.c_str());
        texture->reload();
        ASSERT_TRUE(texture->is_available());
        EXPECT_EQ(read_texture(texture->get_texture_id(), 2, 2), solid(4, 5, 6, 7, 255));
    });
}

}  // namespace
}  // namespace ae::test
