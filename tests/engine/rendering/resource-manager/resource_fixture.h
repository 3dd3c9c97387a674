// A resource system of its own on a running render-device layer, with image files in a folder
// that the case's resource names resolve against, and read-backs of its 2D textures.
#pragma once

#include <lodepng.h>

#include <string>
#include <vector>

#include "database_fixture.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/test_support.h"

namespace ae::test {

class ResourceSystemTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        start_objects = gl_objects();
        resources = new NyxaResourceSystem();  // the chain owns it
        resources->init();
        ResourceManager::get_instance()->set_base_path(dir.path());
    }
    void TearDown() override {
        resources->shutdown();
        SystemNode::head().reset();
        EXPECT_EQ(gl_objects(), start_objects);
        DatabaseTest::TearDown();
    }

    // PNG bytes stored in exactly the given colour type (the encoder would otherwise pick the
    // smallest, a palette or grey, and the file would decode to another format).
    static std::string png(unsigned width, unsigned height, const std::vector<uint8_t>& pixels,
                           LodePNGColorType type = LCT_RGBA) {
        lodepng::State state;
        state.encoder.auto_convert = 0;
        state.info_raw.colortype = type;
        state.info_raw.bitdepth = 8;
        state.info_png.color.colortype = type;
        state.info_png.color.bitdepth = 8;
        std::vector<uint8_t> file;
        EXPECT_EQ(lodepng::encode(file, pixels, width, height, state), 0u);
        return std::string(file.begin(), file.end());
    }
    std::string write_png(const std::string& name, unsigned width, unsigned height, const std::vector<uint8_t>& rgba) {
        return dir.write_file(name, png(width, height, rgba));
    }
    std::string write_grey_png(const std::string& name, unsigned width, unsigned height, uint8_t value) {
        return dir.write_file(name, png(width, height, std::vector<uint8_t>(width * height, value), LCT_GREY));
    }
    // The texels of a live 2D texture after a frame has made it.
    std::vector<uint8_t> texels(const GpuTextureRef& texture) {
        frame();
        std::vector<uint8_t> pixels;
        on_gl([&] {
            pixels = read_texture(GLuint(gfx::get_internal(texture->handle)), int(texture->width), int(texture->height));
        });
        return pixels;
    }

    TempDir dir;
    NyxaResourceSystem* resources = nullptr;
    uint32_t start_objects = 0;
};

}  // namespace ae::test
