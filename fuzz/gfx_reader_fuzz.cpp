// Feeds arbitrary bytes to the render-device layer's two readers of outside data: the image
// reader (as it is and converted to RGBA8) and the shader blob parser. The sanitizers report any
// access outside the buffers; every image given back must be whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/rendering/gfx/image.h"
#include "engine/rendering/gfx/shader_blob.h"
#include "engine/rendering/gfx/texture_format.h"

// The EXR decoder keeps the channel planes of a load that fails part-way; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libtinyexr.so\n"; }

namespace {

void check(gfx::ImageContainer* image) {
    if (!image) return;
    const gfx::FormatInfo* info = gfx::format_info(image->format);
    const uint64_t size = gfx::texture_data_size(*info, image->width, image->height, image->depth,
                                                 (image->cube_map ? 6u : 1u) * image->num_layers, image->num_mips);
    if (size != image->size) std::abort();
    // Touch the first and last byte so a short buffer shows.
    volatile uint8_t first = static_cast<uint8_t*>(image->data)[0];
    volatile uint8_t last = static_cast<uint8_t*>(image->data)[image->size - 1];
    (void)first;
    (void)last;
    gfx::image_free(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    gfx::DefaultAllocator allocator;
    check(gfx::image_parse(&allocator, data, uint32_t(size)));
    check(gfx::image_parse(&allocator, data, uint32_t(size), gfx::TextureFormat::RGBA8));
    gfx::ShaderBlob blob;
    std::string error;
    gfx::parse_shader_blob(data, uint32_t(size), blob, error);
    return 0;
}
