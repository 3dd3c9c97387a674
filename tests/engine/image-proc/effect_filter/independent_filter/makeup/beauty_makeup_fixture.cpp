/*
 * Implements the beauty-makeup fixture's helpers around one filter's frame. Filters from
 * make_filter are kept in a list and released on the render thread in TearDown, before the base
 * fixture tears down. run wraps the fixture image as both inputs, attaches a capture target, calls
 * update once and copies the captured pixels out before releasing everything. png and frames write
 * solid-colour PNGs into the test's temporary folder. only and mesh_of act through the property
 * helper and the landmark store.
 */
#include "beauty_makeup_fixture.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/base/data/landmark.h"
#include "engine/gl_objects/texture_object.h"
#include "filter_fixture.h"

namespace ae::test {

void BeautyMakeupFilterTest::TearDown() {
    // Released inside on_gl, the render thread the filters were made on, and before the base
    // teardown.
    on_gl([this] {
        for (BeautyMakeupFilter* filter : _filters) filter->release();
        _filters.clear();
    });
    MakeupGLTest::TearDown();
}

BeautyMakeupFilter& BeautyMakeupFilterTest::make_filter() {
    auto* filter = static_cast<BeautyMakeupFilter*>(BeautyMakeupFilter::create());
    _filters.push_back(filter);
    return *filter;
}

std::vector<uint8_t> BeautyMakeupFilterTest::run(BeautyMakeupFilter& filter, long long pts, bool* same_output) {
    TextureObject* frame = make_texture(kWidth, kHeight, image.pixels);
    TextureObject* background = make_texture(kWidth, kHeight, image.pixels);
    auto* capture = new CaptureTarget();
    filter.add_target(capture);
    filter.set_input_texture_object(frame, ROTATION_NONE, 0);
    filter.set_input_texture_object(background, ROTATION_NONE, 1);
    filter.update(pts);
    // A pointer comparison: true only if the filter forwarded input 0's own texture to the target.
    if (same_output) *same_output = capture->texture == frame;
    // Copied out before the capture target and both textures are released.
    std::vector<uint8_t> pixels = capture->pixels;
    filter.remove_all_targets();
    capture->release();
    frame->release(true);
    background->release(true);
    return pixels;
}

std::string BeautyMakeupFilterTest::png(const std::string& name, const Colour& colour, int width, int height) const {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        // Each float channel is scaled to a byte, e.g. 0.5 → lround(127.5) = 128.
        for (float channel : colour) pixels.push_back(static_cast<uint8_t>(std::lround(channel * 255.0f)));
    }
    const std::string path = folder.path() + "/" + name;
    // Creates any subfolders named in name, which sequence folders and long relative prefixes
    // need.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
    return path;
}

std::string BeautyMakeupFilterTest::frames(const std::string& relative_prefix, std::initializer_list<int> indices) const {
    for (int i : indices) {
        char name[16];
        // %.5d pads to five digits, e.g. 3 → "00003.png".
        std::snprintf(name, sizeof(name), "%.5d.png", i);
        // Grey rises 40 levels per index, e.g. index 3 → 120/255, so every frame differs.
        const auto grey = static_cast<float>(40 * i) / 255.0f;
        png(relative_prefix + name, {grey, grey, grey, 1.0f});
    }
    return folder.path() + "/" + relative_prefix;
}

void BeautyMakeupFilterTest::only(BeautyMakeupFilter& filter, std::initializer_list<int> keys) {
    set(filter, "all_makeups/is_enable", 0);
    // Switches all layers off first, then each listed key back on through its layer name.
    for (int key : keys) set(filter, std::string(BeautyMakeupFilter::k_layer_names[key]) + "/is_enable", 1);
}

Mesh BeautyMakeupFilterTest::mesh_of(int type) {
    Mesh mesh;
    LandMark::get_instance()->get_mesh_by_type(type, mesh.indices, mesh.texcoords);
    return mesh;
}

}  // namespace ae::test
