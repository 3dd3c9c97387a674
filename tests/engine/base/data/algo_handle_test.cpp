/*
 * Checks the record helpers. algo_image_size gives the byte size rule, and copy_handle_data makes
 * an engine-owned deep copy that is released with release_handle_copy. AlgoHandleRegistry turns
 * address numbers or texts back into records, but only for engine copies and for records announced
 * with add. A copy takes the plain fields, image, result and textures into its own buffers and
 * keeps the face result pointer as is. It leaves out the library buffer, float handles, extra
 * buffers, and null or empty textures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/data/algo_handle_fixture.h"
#include "engine/base/data/algo_handle_registry.h"
#include "engine/base/data/vtar_handle_copy_helper.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::AlgoHandle;
using ae::AlgoHandleRegistry;
using ae::test::BuiltHandle;

TEST(AlgoHandleTest, ImageSizeRule) {
    const struct {
        int width, height, format;
        size_t bytes;
    } cases[] = {{4, 2, 0, 8},  {4, 2, 1, 8},  {4, 2, 2, 32}, {4, 2, 3, 4},  {3, 1, 3, 1},  {4, 2, 4, 32},
                 {4, 2, 9, 32}, {0, 2, 2, 0},  {4, 0, 1, 0},  {-4, 2, 2, 0}, {4, 2, -1, 0}};
    // On a 4x2 frame, formats 0 and 1 give 8 bytes (one per pixel), and formats 2, 4 and 9 give 32
    // (four per pixel). Format 3 gives half a byte per pixel rounded down, so a 3x1 frame gives 1.
    // Any zero or negative size or format gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(ae::algo_image_size(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
    }
}

TEST(AlgoHandleTest, CopyOwnsItsBuffers) {
    BuiltHandle built(5, 1234567890123LL);
    const ae::FaceResult face{};
    built.handle.face_result = &face;
    built.handle.library_buffer = &built;  // the library's own: never copied
    // The copy is checked only after the source's buffers are overwritten, so unchanged values
    // prove it has separate storage.
    AlgoHandle* copy = ae::copy_handle_data(&built.handle);
    // The source may change or go away without touching the copy.
    built.image.assign(built.image.size(), 0xEE);
    built.result.assign(built.result.size(), -1.0f);
    built.pixels.front().assign(built.pixels.front().size(), 0xEE);

    EXPECT_EQ(copy->type, 5);
    EXPECT_EQ(copy->time_stamp, 1234567890123LL);
    // The face result is shared rather than copied: the copy holds the same pointer.
    EXPECT_EQ(copy->face_result, &face);
    EXPECT_EQ(copy->is_engine_copy, 1);
    const int32_t fields[][2] = {{copy->format, 1},      {copy->width, 4},          {copy->height, 2},
                                 {copy->is_front, 1},    {copy->orientation, 90},   {copy->copied_36, 36},
                                 {copy->enable_sync, 1}, {copy->data_size, 32},     {copy->width_stride, 16},
                                 {copy->flip, 1},        {copy->copied_56, 56},     {copy->image_width, 4},
                                 {copy->image_height, 2}, {copy->image_format, 2},  {copy->copied_96, 96},
                                 {copy->copied_100, 100}, {copy->result_length, 3}};
    for (const auto& field : fields) EXPECT_EQ(field[0], field[1]);
    ASSERT_NE(copy->image, nullptr);
    EXPECT_NE(copy->image, built.image.data());
    // Byte 31 is the last of the 32 bytes the fixture filled with 0 to 31.
    EXPECT_EQ(copy->image[31], 31);
    ASSERT_NE(copy->result, nullptr);
    EXPECT_EQ(copy->result[2], 2.5f);
    ASSERT_EQ(copy->textures.size(), 1u);
    EXPECT_EQ(copy->textures[0]->width, 2);
    EXPECT_EQ(copy->textures[0]->pixels[3], 7);  // format 0: 2 x 2 bytes
    EXPECT_EQ(copy->library_buffer, nullptr);
    EXPECT_TRUE(copy->float_handles.empty());
    EXPECT_TRUE(copy->extra_buffers.empty());
    ae::release_handle_copy(copy);
}

TEST(AlgoHandleTest, CopyLeavesOutEmptyAndMissingParts) {
    BuiltHandle built(5, 1);
    built.handle.textures.push_back(nullptr);
    // A null texture and a 0x0 texture with no pixels follow the fixture's texture; the copy keeps
    // only the fixture's one.
    built.add_texture(0, 0, 2, 1);
    built.handle.result = nullptr;
    built.handle.image = nullptr;
    AlgoHandle* copy = ae::copy_handle_data(&built.handle);
    EXPECT_EQ(copy->textures.size(), 1u);
    EXPECT_EQ(copy->image, nullptr);
    EXPECT_EQ(copy->result, nullptr);
    // With no result buffer, the copy's length is 0, though the source still says 3.
    EXPECT_EQ(copy->result_length, 0);
    ae::release_handle_copy(copy);
}

// Addresses from Java or scripts are read only when the engine made the record or the library
// announced it; anything else is refused with a log line instead of being dereferenced.
TEST(AlgoHandleTest, RegistryResolvesOnlyIssuedOrAcceptedRecords) {
    register_defalut_log_module();
    AlgoHandleRegistry& registry = AlgoHandleRegistry::instance();
    BuiltHandle library(5, 1);
    const auto address = [](const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); };

    AlgoHandle* copy = ae::copy_handle_data(&library.handle);
    // A fresh copy resolves both from its number and from its decimal text.
    EXPECT_EQ(registry.resolve(address(copy), "test"), copy);
    EXPECT_EQ(registry.resolve(std::to_string(address(copy)), "test"), copy);

    registry.add(&library.handle);
    EXPECT_EQ(registry.resolve(address(&library.handle), "test"), &library.handle);
    // After remove, the library record is no longer announced.
    registry.remove(&library.handle);

    const int64_t released = address(copy);
    // Once the copy is released, its address is no longer known either.
    ae::release_handle_copy(copy);
    const struct {
        std::string text;
    } texts[] = {{std::to_string(released)}, {std::to_string(address(&library.handle))}, {"0"}, {"-8"},
                 {""}, {"12abc"}, {"99999999999999999999999"}};
    // Every text must give nullptr and a log line carrying the caller's tag: stale addresses,
    // zero, a negative number, empty, partly numeric, or beyond int64.
    for (const auto& c : texts) {
        ae::test::LogCapture capture;
        EXPECT_EQ(registry.resolve(c.text, "set_algo_handle"), nullptr) << c.text;
        EXPECT_TRUE(capture.contains("set_algo_handle: unknown algorithm handle address")) << c.text;
    }
}

}  // namespace
