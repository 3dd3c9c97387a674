// Case images are downloaded content. Every road by which image bytes become pixels (the render
// device's image reader, the decoder in memory, the file loads of textures, tables and masks) must
// refuse a hostile file whole, and still read real files to their colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/filter_framework/image_decoder.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"
#include "engine/rendering/gfx/image.h"
#include "engine/rendering/gfx/memory.h"
#include "engine/rendering/gfx/texture_format.h"
#include "support/test_support.h"

namespace {

std::string bytes_of(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What a road made of the bytes: RGBA8 pixels, or nothing.
struct Decoded {
    bool made = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

using Road = std::function<Decoded(const std::string& bytes)>;

Decoded from_pixels(unsigned char* pixels, int width, int height) {
    Decoded out;
    if (!pixels) return out;
    out = {true, width, height, std::vector<unsigned char>(pixels, pixels + size_t(width) * height * 4)};
    ae::free_image_pixels(pixels);
    return out;
}

const std::vector<std::pair<const char*, Road>>& roads() {
    static const std::vector<std::pair<const char*, Road>> list = {
        {"render device image reader",
         [](const std::string& bytes) {
             gfx::DefaultAllocator allocator;
             gfx::ImageContainer* image =
                 gfx::image_parse(&allocator, bytes.data(), uint32_t(bytes.size()), gfx::TextureFormat::RGBA8);
             Decoded out;
             if (!image) return out;
             const auto* data = static_cast<const unsigned char*>(image->data);
             out = {true, int(image->width), int(image->height), std::vector<unsigned char>(data, data + image->size)};
             gfx::image_free(image);
             return out;
         }},
        {"decoder in memory",
         [](const std::string& bytes) {
             int width = 0, height = 0, channels = 0;
             unsigned char* pixels = ae::decode_image(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      bytes.size(), &width, &height, &channels, 4);
             return from_pixels(pixels, width, height);
         }},
        {"texture, table and mask files",
         [](const std::string& bytes) {
             ae::test::TempDir folder;
             ae::DecodedRgbaImage image = ae::decode_rgba_image(folder.write_file("case/res/image.jpg", bytes));
             Decoded out;
             if (!image.pixels) return out;
             const unsigned char* data = image.pixels.get();
             out = {true, image.width, image.height,
                    std::vector<unsigned char>(data, data + size_t(image.width) * image.height * 4)};
             return out;
         }},
    };
    return list;
}

// `width` x `height` pixels, left half red, right half blue, as a baseline JPEG of top quality.
std::string two_colour_jpeg(int width, int height) {
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = x < width / 2 ? 230 : 20;
            p[1] = 40;
            p[2] = x < width / 2 ? 20 : 230;
        }
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = unsigned(width);
    cinfo.image_height = unsigned(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * width * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

TEST(ImageDecodingTest, HostileJpegIsRefusedOnEveryRoad) {
    struct Hostile {
        const char* what;
        std::string bytes;
    };
    const Hostile inputs[] = {
        // Sizes a Huffman table so that the table of code sizes overflows by one entry.
        {"Huffman code sizes past their table", bytes_of({0xff, 0xd8, 0xff, 0xc4, 0xff, 0x03, 0x00, 0x00, 0x00, 0x00,
                                                          0x00, 0x00, 0x00, 0xff, 0x59, 0xff})},
    };
    for (const Hostile& input : inputs) {
        for (const auto& road : roads()) {
            SCOPED_TRACE(std::string(input.what) + " through the " + road.first);
            EXPECT_FALSE(road.second(input.bytes).made);
        }
    }
}

TEST(ImageDecodingTest, JpegDecodesToItsColoursOnEveryRoad) {
    const std::string jpeg = two_colour_jpeg(16, 8);
    ASSERT_GT(jpeg.size(), 100u);
    for (const auto& road : roads()) {
        SCOPED_TRACE(road.first);
        const Decoded decoded = road.second(jpeg);
        ASSERT_TRUE(decoded.made);
        ASSERT_EQ(decoded.width, 16);
        ASSERT_EQ(decoded.height, 8);
        ASSERT_EQ(decoded.rgba.size(), 16u * 8 * 4);
        for (int y = 0; y < 8; ++y) {
            // Away from the edge, where the chroma of the two halves mixes.
            for (int x : {1, 4, 11, 14}) {
                const unsigned char* p = &decoded.rgba[(size_t(y) * 16 + x) * 4];
                EXPECT_NEAR(p[0], x < 8 ? 230 : 20, 12) << x << "," << y;
                EXPECT_NEAR(p[1], 40, 12) << x << "," << y;
                EXPECT_NEAR(p[2], x < 8 ? 20 : 230, 12) << x << "," << y;
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

TEST(ImageDecodingTest, JpegGivesTheChannelsAskedFor) {
    const std::string jpeg = two_colour_jpeg(8, 8);
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    int width = 0, height = 0, channels = 0;
    ASSERT_TRUE(ae::image_info(data, jpeg.size(), &width, &height, &channels));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(channels, 3);
    struct Ask {
        int wanted;
        int bytes_per_pixel;
    };
    for (const Ask ask : {Ask{0, 3}, Ask{1, 1}, Ask{2, 2}, Ask{3, 3}, Ask{4, 4}}) {
        SCOPED_TRACE(ask.wanted);
        unsigned char* pixels = ae::decode_image(data, jpeg.size(), &width, &height, &channels, ask.wanted);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(channels, 3);
        // The last pixel of the blue half: its last channel is blue, alpha or grey.
        const unsigned char* last = pixels + (8 * 8 - 1) * ask.bytes_per_pixel;
        if (ask.bytes_per_pixel >= 3) EXPECT_NEAR(last[2], 230, 12);
        if (ask.bytes_per_pixel == 2 || ask.bytes_per_pixel == 4) EXPECT_EQ(last[ask.bytes_per_pixel - 1], 255);
        if (ask.bytes_per_pixel <= 2) EXPECT_NEAR(last[0], 0.299 * 20 + 0.587 * 40 + 0.114 * 230, 12);
        ae::free_image_pixels(pixels);
    }
    // A stream cut short still gives the whole image (the missing rows grey), as a viewer shows it.
    const std::string whole = two_colour_jpeg(64, 64);
    const std::string cut = whole.substr(0, whole.size() - 16);
    unsigned char* pixels = ae::decode_image(reinterpret_cast<const unsigned char*>(cut.data()), cut.size(), &width,
                                             &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width * height, 64 * 64);
    ae::free_image_pixels(pixels);
}

}  // namespace
