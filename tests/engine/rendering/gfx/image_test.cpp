// The image reader on files the test writes itself: each decoder's formats, conversion to a
// target format, KTX cube maps with mips, and null for corrupt or truncated data.
#include <stb_image_write.h>

#include <lodepng.h>
#include <tinyexr.h>

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/gfx/image.h"
#include "engine/rendering/gfx/texture_format.h"

namespace ae::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Lets the unique_ptr hand each parsed or allocated container back through gfx::image_free, so a
// container is released even when an ASSERT leaves the test early.
struct ImageDeleter {
    void operator()(gfx::ImageContainer* image) const { gfx::image_free(image); }
};
using Image = std::unique_ptr<gfx::ImageContainer, ImageDeleter>;

// One allocator shared by every parse and image_alloc in this file.
gfx::DefaultAllocator g_allocator;

// Callers that leave the target at Count expect the decoder's own format back, as in
// EachDecoderYieldsItsFormatAndPixels; any other target asks the reader to convert, and a null
// result comes back as an empty Image.
Image parse(const Bytes& file, gfx::TextureFormat::Enum target = gfx::TextureFormat::Count) {
    return Image(gfx::image_parse(&g_allocator, file.data(), uint32_t(file.size()), target));
}

// Copies all image.size bytes from data, so for a cube or a mip chain the whole chain is compared
// in the container's own order.
Bytes pixels_of(const gfx::ImageContainer& image) {
    const auto* data = static_cast<const uint8_t*>(image.data);
    return Bytes(data, data + image.size);
}

// The expected bytes for 16-bit and float formats are the host's in-memory layout of the values,
// so the tests expect the reader to return samples in host order whatever order the file stored
// them in.
template <typename T>
Bytes bytes_of(const std::vector<T>& values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// A nonzero lodepng error fails the test but still returns the file, which may then be empty.
Bytes png(const Bytes& raw, unsigned width, unsigned height, LodePNGColorType type, unsigned bits) {
    Bytes file;
    EXPECT_EQ(lodepng::encode(file, raw.data(), width, height, type, bits), 0u);
    return file;
}

// Two colours through a palette with transparency, written as a palette file.
Bytes palette_png() {
    // The palette is added to both the PNG's colour info and the raw input info, because the raw
    // input is indices into the same palette.
    lodepng::State state;
    const uint8_t palette[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 128}};
    for (const auto& colour : palette) {
        lodepng_palette_add(&state.info_png.color, colour[0], colour[1], colour[2], colour[3]);
        lodepng_palette_add(&state.info_raw, colour[0], colour[1], colour[2], colour[3]);
    }
    state.info_png.color.colortype = LCT_PALETTE;
    state.info_png.color.bitdepth = 8;
    state.info_raw.colortype = LCT_PALETTE;
    state.info_raw.bitdepth = 8;
    // Without this the encoder may pick its own colour type, and the file would no longer be a
    // palette file.
    state.encoder.auto_convert = 0;
    // Indices 0,1,1,0 give red, half-transparent blue, half-transparent blue, red: the RGBA8 bytes
    // the palette case expects.
    const uint8_t indices[] = {0, 1, 1, 0};
    Bytes file;
    EXPECT_EQ(lodepng::encode(file, indices, 2, 2, state), 0u);
    return file;
}

// 16-bit samples as the file wants them: big-endian.
Bytes big_endian(const std::vector<uint16_t>& samples) {
    Bytes bytes;
    // High byte first: 300 = 0x012C is written as {0x01, 0x2C}.
    for (uint16_t sample : samples) bytes.insert(bytes.end(), {uint8_t(sample >> 8), uint8_t(sample & 0xFF)});
    return bytes;
}

// Write callback for stb_image_write: context is the Bytes being filled, and each chunk is
// appended in the order the writer produces it.
void append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes jpeg(const Bytes& rgb, int width, int height) {
    Bytes file;
    // Quality 100 with 3 components per pixel; JPEG stays lossy, hence the tolerance in
    // JpegDecodesToNearlyItsColours.
    EXPECT_TRUE(stbi_write_jpg_to_func(append, &file, width, height, 3, rgb.data(), 100));
    return file;
}

Bytes radiance(const std::vector<float>& rgb, int width, int height) {
    Bytes file;
    EXPECT_TRUE(stbi_write_hdr_to_func(append, &file, width, height, 3, rgb.data()));
    return file;
}

// An EXR file of float planes, stored as half or float; names in the file's sorted order.
Bytes exr(const std::vector<std::string>& names, std::vector<std::vector<float>> planes, int width, int height,
          int stored_type) {
    EXRHeader header;
    InitEXRHeader(&header);
    EXRImage image;
    InitEXRImage(&image);
    const int count = int(names.size());
    std::vector<EXRChannelInfo> channels(static_cast<size_t>(count));
    // pixel_types gives the type of the in-memory planes (always float here);
    // requested_pixel_types gives how each channel is stored in the file, half or float.
    std::vector<int> pixel_types(size_t(count), TINYEXR_PIXELTYPE_FLOAT);
    std::vector<int> stored_types(size_t(count), stored_type);
    std::vector<unsigned char*> pointers;
    for (int c = 0; c < count; ++c) {
        std::memset(&channels[size_t(c)], 0, sizeof(EXRChannelInfo));
        // Copies at most 255 characters into the fixed name field, which the memset has already
        // zeroed.
        std::strncpy(channels[size_t(c)].name, names[size_t(c)].c_str(), 255);
        // The writer takes non-const plane pointers, which is why planes is taken by value.
        pointers.push_back(reinterpret_cast<unsigned char*>(planes[size_t(c)].data()));
    }
    image.images = pointers.data();
    image.num_channels = count;
    image.width = width;
    image.height = height;
    header.num_channels = count;
    header.channels = channels.data();
    header.pixel_types = pixel_types.data();
    header.requested_pixel_types = stored_types.data();
    header.compression_type = TINYEXR_COMPRESSIONTYPE_NONE;
    unsigned char* memory = nullptr;
    const char* error = nullptr;
    const size_t size = SaveEXRImageToMemory(&image, &header, &memory, &error);
    EXPECT_GT(size, 0u) << (error ? error : "");
    // The library allocates the output buffer; it is copied into the returned Bytes and then
    // released with std::free.
    Bytes file(memory, memory + size);
    std::free(memory);
    return file;
}

// A KTX 1 file of `faces` faces with `levels` mip levels; `level_data[l][f]` holds packed rows.
Bytes ktx(uint32_t gl_type, uint32_t gl_format, uint32_t internal_format, uint32_t width, uint32_t height,
          uint32_t faces, const std::vector<std::vector<Bytes>>& level_data, uint32_t bytes_per_pixel) {
    // The 12-byte KTX 1 file identifier.
    Bytes file = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    // The 13 header words in KTX 1 order: endianness marker, glType, glTypeSize, glFormat,
    // glInternalFormat, glBaseInternalFormat (given gl_format), width, height, depth 0, array
    // elements 0, faces, mip levels, then 0 key/value bytes.
    const uint32_t header[13] = {0x04030201, gl_type, 1, gl_format, internal_format, gl_format, width, height, 0, 0,
                                 faces, uint32_t(level_data.size()), 0};
    file.insert(file.end(), reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + sizeof(header));
    for (size_t level = 0; level < level_data.size(); ++level) {
        // Each level halves the size with a floor of 1: a 2x2 base gives a 1x1 level 1.
        const uint32_t w = std::max(1u, width >> level);
        const uint32_t h = std::max(1u, height >> level);
        const uint32_t row = w * bytes_per_pixel;
        // Rows are padded up to a multiple of 4 bytes: 3 RGB pixels give 9 bytes, padded to 12.
        const uint32_t padded = (row + 3) & ~3u;
        // One imageSize per level, written once before the faces and counting a single face: 12 *
        // 2 = 24 for the 3x2 RGB case.
        const uint32_t image_size = padded * h;
        file.insert(file.end(), reinterpret_cast<const uint8_t*>(&image_size), reinterpret_cast<const uint8_t*>(&image_size) + 4);
        for (const Bytes& face : level_data[level]) {
            for (uint32_t y = 0; y < h; ++y) {
                // Each face in level_data must hold h packed rows of row bytes each.
                file.insert(file.end(), face.begin() + y * row, face.begin() + (y + 1) * row);
                file.insert(file.end(), padded - row, 0);
            }
            // Face padding up to 4 bytes; image_size is already padded * h, a multiple of 4, so
            // this always adds nothing here.
            file.insert(file.end(), ((image_size + 3) & ~3u) - image_size, 0);
        }
    }
    return file;
}

struct Expected {
    gfx::TextureFormat::Enum format;
    uint32_t width, height;
    Bytes pixels;
};

TEST(ImageReaderTest, EachDecoderYieldsItsFormatAndPixels) {
    const Bytes rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const std::vector<uint16_t> wide = {1, 300, 65535, 40000};
    // Beyond native formats, the table pins conversions: 16-bit RGB gains an alpha of 65535, EXR
    // channels given in sorted order (A, B, G, R) come back as R, G, B, A, and float RGB EXR and
    // Radiance files gain an alpha of 1.0.
    const std::vector<std::pair<const char*, std::pair<Bytes, Expected>>> cases = {
        {"grey png", {png({0, 64, 128, 255}, 2, 2, LCT_GREY, 8), {gfx::TextureFormat::R8, 2, 2, {0, 64, 128, 255}}}},
        {"grey-alpha png", {png({1, 2, 3, 4}, 2, 1, LCT_GREY_ALPHA, 8), {gfx::TextureFormat::RG8, 2, 1, {1, 2, 3, 4}}}},
        {"rgb png", {png(rgb, 2, 2, LCT_RGB, 8), {gfx::TextureFormat::RGB8, 2, 2, rgb}}},
        {"palette png", {palette_png(), {gfx::TextureFormat::RGBA8, 2, 2, {255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 255, 128, 255, 0, 0, 255}}}},
        {"16-bit grey png", {png(big_endian(wide), 2, 2, LCT_GREY, 16), {gfx::TextureFormat::R16, 2, 2, bytes_of(wide)}}},
        {"16-bit grey-alpha png", {png(big_endian(wide), 1, 2, LCT_GREY_ALPHA, 16), {gfx::TextureFormat::RG16, 1, 2, bytes_of(wide)}}},
        {"16-bit rgb png", {png(big_endian({1, 2, 3}), 1, 1, LCT_RGB, 16), {gfx::TextureFormat::RGBA16, 1, 1, bytes_of(std::vector<uint16_t>{1, 2, 3, 65535})}}},
        {"16-bit rgba png", {png(big_endian(wide), 1, 1, LCT_RGBA, 16), {gfx::TextureFormat::RGBA16, 1, 1, bytes_of(wide)}}},
        {"half exr", {exr({"A", "B", "G", "R"}, {{1.0f}, {0.75f}, {0.5f}, {0.25f}}, 1, 1, TINYEXR_PIXELTYPE_HALF),
                      {gfx::TextureFormat::RGBA16F, 1, 1, bytes_of(std::vector<uint16_t>{gfx::float_to_half(0.25f), gfx::float_to_half(0.5f), gfx::float_to_half(0.75f), gfx::float_to_half(1.0f)})}}},
        {"float rgb exr", {exr({"B", "G", "R"}, {{3.0f}, {2.0f}, {1.0f}}, 1, 1, TINYEXR_PIXELTYPE_FLOAT),
                           {gfx::TextureFormat::RGBA32F, 1, 1, bytes_of(std::vector<float>{1.0f, 2.0f, 3.0f, 1.0f})}}},
        {"float luminance exr", {exr({"Y"}, {{0.5f, 8.0f}}, 2, 1, TINYEXR_PIXELTYPE_FLOAT),
                                 {gfx::TextureFormat::R32F, 2, 1, bytes_of(std::vector<float>{0.5f, 8.0f})}}},
        {"radiance hdr", {radiance({1.0f, 0.5f, 0.25f, 2.0f, 4.0f, 8.0f}, 2, 1),
                          {gfx::TextureFormat::RGBA32F, 2, 1, bytes_of(std::vector<float>{1.0f, 0.5f, 0.25f, 1.0f, 2.0f, 4.0f, 8.0f, 1.0f})}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.first);
        Image image = parse(test.second.first);
        ASSERT_NE(image, nullptr);
        const Expected& expected = test.second.second;
        EXPECT_EQ(image->format, expected.format);
        EXPECT_EQ(image->width, expected.width);
        EXPECT_EQ(image->height, expected.height);
        // Every decoded file in the table is a single flat image: one mip level and no cube.
        EXPECT_EQ(image->num_mips, 1);
        EXPECT_FALSE(image->cube_map);
        EXPECT_EQ(pixels_of(*image), expected.pixels);
    }
}

TEST(ImageReaderTest, JpegDecodesToNearlyItsColours) {
    // Four pixels of one colour; each decoded byte may differ from its source by at most 4.
    const Bytes rgb = {200, 40, 90, 200, 40, 90, 200, 40, 90, 200, 40, 90};
    Image image = parse(jpeg(rgb, 2, 2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, gfx::TextureFormat::RGB8);
    const Bytes pixels = pixels_of(*image);
    ASSERT_EQ(pixels.size(), rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(pixels[i], rgb[i], 4) << i;
}

TEST(ImageReaderTest, TargetFormatConvertsClampingAndFillingChannels) {
    // A radiance file read as RGBA8 (what a name with ".hdr" asks for): clamped to 0..1.
    Image hdr = parse(radiance({2.0f, 0.5f, 0.0f}, 1, 1), gfx::TextureFormat::RGBA8);
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->format, gfx::TextureFormat::RGBA8);
    // 2.0 clamps to 255, 0.5 * 255 = 127.5 rounds to 128, 0.0 stays 0, and the missing alpha
    // becomes 255.
    EXPECT_EQ(pixels_of(*hdr), (Bytes{255, 128, 0, 255}));
    // A 16-bit PNG saved as "x.hdr.png" is read the same way; grey fills only red, alpha is 1.
    Image grey = parse(png(big_endian({65535, 0}), 2, 1, LCT_GREY, 16), gfx::TextureFormat::RGBA8);
    ASSERT_NE(grey, nullptr);
    // 65535 becomes 255 and 0 stays 0, each in red only; green and blue are 0.
    EXPECT_EQ(pixels_of(*grey), (Bytes{255, 0, 0, 255, 0, 0, 0, 255}));
    // Into a float format nothing is lost.
    Image wide = parse(png({0, 255}, 2, 1, LCT_GREY, 8), gfx::TextureFormat::RGBA32F);
    ASSERT_NE(wide, nullptr);
    // 8-bit 0 and 255 become 0.0 and 1.0 in red, with green and blue 0 and alpha 1.
    EXPECT_EQ(pixels_of(*wide), bytes_of(std::vector<float>{0, 0, 0, 1, 1, 0, 0, 1}));
    // A depth format is not a conversion target, so the parse gives null.
    EXPECT_EQ(parse(png({0, 255}, 2, 1, LCT_GREY, 8), gfx::TextureFormat::D32), nullptr);
}

TEST(ImageReaderTest, KtxCubeWithTwoMipsIsHeldFaceByFace) {
    std::vector<std::vector<Bytes>> levels(2);
    for (uint8_t face = 0; face < 6; ++face) {
        // Face f fills its 2x2 RGBA8 level 0 (16 bytes) with 10f and its 1x1 level 1 (4 bytes)
        // with 10f + 1, so every face and level can be told apart.
        levels[0].push_back(Bytes(16, uint8_t(face * 10)));
        levels[1].push_back(Bytes(4, uint8_t(face * 10 + 1)));
    }
    Image cube = parse(ktx(GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, 2, 2, 6, levels, 4));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->cube_map);
    EXPECT_EQ(cube->num_mips, 2);
    EXPECT_EQ(cube->format, gfx::TextureFormat::RGBA8);
    // The file is level-major, but the container keeps each face's whole mip chain before the next
    // face: 16 bytes, then 4, per face.
    Bytes expected;
    for (uint8_t face = 0; face < 6; ++face) {
        expected.insert(expected.end(), 16, uint8_t(face * 10));
        expected.insert(expected.end(), 4, uint8_t(face * 10 + 1));
    }
    EXPECT_EQ(pixels_of(*cube), expected);

    // Rows of 9 bytes are stored padded to 12 in the file and packed in the container.
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Width 3, RGB, 3 bytes per pixel: rows are 9 bytes in the container against 12 in the file.
    Image flat = parse(ktx(GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, 3, 2, 1, {{rgb}}, 3));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->format, gfx::TextureFormat::RGB8);
    EXPECT_EQ(pixels_of(*flat), rgb);
}

TEST(ImageReaderTest, CorruptOrTruncatedFilesGiveNull) {
    std::vector<std::vector<Bytes>> levels(2);
    for (int face = 0; face < 6; ++face) {
        levels[0].push_back(Bytes(16, 7));
        levels[1].push_back(Bytes(4, 7));
    }
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"png", png(Bytes(64 * 3, 90), 8, 8, LCT_RGB, 8)},
        {"exr", exr({"G", "R"}, {std::vector<float>(16, 1.0f), std::vector<float>(16, 2.0f)}, 4, 4, TINYEXR_PIXELTYPE_HALF)},
        {"ktx", ktx(GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, 2, 2, 6, levels, 4)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.first);
        // Each whole file must parse first, so the null results below come from the cuts alone.
        ASSERT_NE(parse(file.second), nullptr);
        // Cuts inside the identifier or signature (4), inside the header (16), halfway through,
        // and one byte short of the end.
        std::vector<size_t> lengths = {4, 16, file.second.size() / 2};
        // An EXR cut inside its pixels also gives null, but the decoder then keeps its channel
        // planes (a leak inside the library), so that cut is left to the fuzz target.
        if (std::string(file.first) != "exr") lengths.push_back(file.second.size() - 1);
        for (size_t keep : lengths) {
            EXPECT_EQ(parse(Bytes(file.second.begin(), file.second.begin() + long(keep))), nullptr) << keep << " bytes";
        }
    }
    Bytes png_file = files[0].second;
    // XOR with 0xFF always changes the byte, so the data no longer matches its stored checksum.
    png_file[png_file.size() / 2] ^= 0xFF;  // fails its checksum
    EXPECT_EQ(parse(png_file), nullptr);
    Bytes ktx_file = files[2].second;
    // Bytes 12 to 15 hold the endianness word; reversed it reads 0x01020304, the marker of the
    // opposite byte order, which the reader refuses.
    std::reverse(ktx_file.begin() + 12, ktx_file.begin() + 16);  // the other byte order
    EXPECT_EQ(parse(ktx_file), nullptr);
    // A DDS signature with nothing after it.
    EXPECT_EQ(parse(Bytes{'D', 'D', 'S', ' ', 0, 0, 0, 0}), nullptr);
    // Sixty-four zero bytes that match no file signature.
    EXPECT_EQ(parse(Bytes(64, 0)), nullptr);
    EXPECT_EQ(parse(Bytes{}), nullptr);
}

TEST(ImageReaderTest, AllocatedImagesHoldTheirWholeMipChain) {
    const Bytes texels(4 * 4 * 4 + 2 * 2 * 4 + 4, 3);
    // With a full mip chain, 4x4 RGBA8 gives 3 levels (4x4, 2x2, 1x1) of 64 + 16 + 4 = 84 bytes,
    // the size of texels, which the container copies in order; the 0 passed for depth comes back
    // as depth 1.
    Image image(gfx::image_alloc(&g_allocator, gfx::TextureFormat::RGBA8, 4, 4, 0, 1, false, true, texels.data()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->num_mips, 3);
    EXPECT_EQ(image->depth, 1u);
    EXPECT_EQ(pixels_of(*image), texels);
    // An out-of-range format gives null rather than a container.
    EXPECT_EQ(gfx::image_alloc(&g_allocator, gfx::TextureFormat::Count, 4, 4, 1, 1, false, false), nullptr);
}

}  // namespace
}  // namespace ae::test
