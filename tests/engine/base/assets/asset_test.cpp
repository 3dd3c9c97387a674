/*
 * Exercises Asset::read on plain files and on frame paths. A plain file is loaded whole with one
 * extra zero byte after it, a mode argument decides whether reading happens at all, and set_data
 * copies the bytes it is given. A frame path such as fire_007.seq reads frame 7 from the container
 * fire.seq in the same folder; seq_fixture builds these containers raw or LZ4-compressed. Further
 * tests feed inconsistent, truncated and randomly corrupted containers and check that they are
 * refused or read correctly. A LogCapture member records which failures are logged and which stay
 * silent.
 */
#include "engine/base/assets/asset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/log/log.h"
#include "seq_fixture.h"
#include "support/test_support.h"

namespace {

using ae::Asset;
using ae::test::SeqSpec;

// SetUp registers the default log modules so that the asset module's lines reach `capture`.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override { register_defalut_log_module(); }

    // A frame is right only if the size matches, every byte equals the fixture's pattern, and a
    // zero byte follows the data.
    bool frame_matches(const Asset& asset, const SeqSpec& spec, int index) {
        const std::vector<uint8_t> pixels = ae::test::seq_frame_pixels(spec, index);
        return asset.get_size() == static_cast<int64_t>(pixels.size()) &&
               std::memcmp(asset.get_data(), pixels.data(), pixels.size()) == 0 && asset.get_data()[pixels.size()] == 0;
    }

    ae::test::TempDir dir;
    ae::test::LogCapture capture;
};

TEST_F(AssetTest, WholeFileEndsWithAZero) {
    const std::string path = dir.write_file("a.txt", "0123456789");
    Asset asset(path, 0);
    EXPECT_FALSE(asset.is_loaded());
    // The flag decides whether a failure to open the file is logged, as
    // MissingFileIsReportedOnlyWhenAsked shows.
    asset.read(true);
    ASSERT_TRUE(asset.is_loaded());
    EXPECT_EQ(asset.get_size(), 10);
    EXPECT_EQ(asset.get_data()[10], '\0');
    EXPECT_STREQ(asset.get_data(), "0123456789");

    // A zero-byte file still counts as loaded, with size 0 and an empty string as data.
    Asset empty(dir.write_file("empty.txt", ""), 0);
    empty.read(true);
    EXPECT_TRUE(empty.is_loaded());
    EXPECT_EQ(empty.get_size(), 0);
    EXPECT_STREQ(empty.get_data(), "");

    // Capitals are not a frame path: the file is read as it is.
    Asset capitals(dir.write_file("x_1.SEQ", "raw"), 0);
    capitals.read(true);
    EXPECT_TRUE(capitals.is_loaded());
    EXPECT_STREQ(capitals.get_data(), "raw");
}

TEST_F(AssetTest, MissingFileIsReportedOnlyWhenAsked) {
    Asset quiet(dir.path() + "/missing.txt", 0);
    quiet.read(false);
    EXPECT_FALSE(quiet.is_loaded());
    EXPECT_TRUE(capture.lines().empty());
    // Only read(true) logs, under the asset module, with the path and the fopen mode "rb" it
    // tried.
    Asset loud(dir.path() + "/missing.txt", 0);
    loud.read(true);
    EXPECT_FALSE(loud.is_loaded());
    EXPECT_TRUE(capture.contains("(asset:"));
    EXPECT_TRUE(capture.contains("Can't not find file[" + dir.path() + "/missing.txt] with mode[rb] fail!\n"));
}

// A directory opens with fopen on this platform but cannot be read as a file.
TEST_F(AssetTest, DirectoryIsNotLoaded) {
    Asset asset(dir.path(), 0);
    asset.read(true);
    EXPECT_FALSE(asset.is_loaded());
    // The failed read leaves no buffer behind, so get_data stays null.
    EXPECT_EQ(asset.get_data(), nullptr);
}

TEST_F(AssetTest, WritingModesNeverEmptyTheFile) {
    const std::string path = dir.write_file("keep.txt", "keep");
    // None of these mode values loads the file. The read with mode 2 afterwards still finds
    // "keep", so these modes did not truncate it.
    for (int mode : {1, 3, 7, -1}) {
        Asset asset(path, mode);
        asset.read(true);
        EXPECT_FALSE(asset.is_loaded()) << mode;
    }
    Asset reading(path, 2);
    reading.read(true);
    ASSERT_TRUE(reading.is_loaded());
    EXPECT_STREQ(reading.get_data(), "keep");
}

// Without a length, set_data takes the string's length, here 3. With an explicit length of 2, the
// copy is still followed by a zero at index 2.
TEST_F(AssetTest, SetDataCopiesAndTerminates) {
    Asset asset("unused", 0);
    asset.set_data("abc");
    EXPECT_TRUE(asset.is_loaded());
    EXPECT_EQ(asset.get_size(), 3);
    EXPECT_STREQ(asset.get_data(), "abc");
    const char bytes[] = {1, 2};
    asset.set_data(bytes, 2);
    EXPECT_EQ(asset.get_size(), 2);
    EXPECT_EQ(asset.get_data()[1], 2);
    EXPECT_EQ(asset.get_data()[2], 0);
}

TEST_F(AssetTest, FramePathReadsThatFrameAndKeepsTheContainerOpen) {
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "lz4" : "raw");
        SeqSpec spec;
        spec.compressed = compressed;
        spec.frame_count = 9;
        const std::string container = dir.write_file("res/anim/fire.seq", ae::test::make_seq_file(spec));
        // "_007" picks frame 7 of the nine in fire.seq. get_path then reports the container's
        // path, and the header supplies width 4 and height 3.
        Asset asset(dir.path() + "/res/anim/fire_007.seq", 0);
        asset.read(true);
        ASSERT_TRUE(asset.is_loaded());
        EXPECT_TRUE(frame_matches(asset, spec, 7));
        EXPECT_EQ(asset.get_path(), container);
        EXPECT_EQ(asset.get_width(), 4);
        EXPECT_EQ(asset.get_height(), 3);

        // The open container serves the next frame even once the file is gone.
        std::remove(container.c_str());
        // The container file has been removed, so frame 8 can only come from the container the
        // asset still holds open.
        asset.set_path(dir.path() + "/res/anim/fire_008.seq");
        asset.read(true);
        ASSERT_TRUE(asset.is_loaded());
        EXPECT_TRUE(frame_matches(asset, spec, 8));
    }
}

// The data is written in reverse order while the table stays by frame index, so a correct frame
// proves that reading follows the table's offsets.
TEST_F(AssetTest, FramesStoredInReverseOrderReadByTheirTable) {
    SeqSpec spec;
    spec.compressed = true;
    spec.reverse_on_disk = true;
    dir.write_file("rev.seq", ae::test::make_seq_file(spec));
    for (int i = 0; i < 3; ++i) {
        Asset asset(dir.path() + "/rev_" + std::to_string(i) + ".seq", 0);
        asset.read(true);
        ASSERT_TRUE(asset.is_loaded()) << i;
        EXPECT_TRUE(frame_matches(asset, spec, i)) << i;
    }
}

// An underscore in a folder name is not a frame number; a name without one is frame 0.
TEST_F(AssetTest, UnderscoreOutsideTheFileName) {
    SeqSpec spec;
    // "my_dir" holds an underscore, but the file name "anim" does not, so this reads frame 0.
    dir.write_file("my_dir/anim.seq", ae::test::make_seq_file(spec));
    Asset asset(dir.path() + "/my_dir/anim.seq", 0);
    asset.read(true);
    ASSERT_TRUE(asset.is_loaded());
    EXPECT_TRUE(frame_matches(asset, spec, 0));
}

TEST_F(AssetTest, ForeignOrMissingContainerIsSilentlyNotLoaded) {
    SeqSpec spec;
    // The default magic is 800. Both a container with another magic and a missing container give
    // no load and, even with read(true), no log line.
    spec.magic = 801;
    dir.write_file("bad.seq", ae::test::make_seq_file(spec));
    for (const char* name : {"/bad_0.seq", "/absent_0.seq"}) {
        Asset asset(dir.path() + name, 0);
        asset.read(true);
        EXPECT_FALSE(asset.is_loaded()) << name;
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(AssetTest, FrameIndexOutsideTheContainerIsRefused) {
    SeqSpec spec;
    dir.write_file("s.seq", ae::test::make_seq_file(spec));
    // With the default 3 frames, index 3, a negative index and a number too large for 32 bits are
    // each refused and logged.
    for (const char* name : {"/s_3.seq", "/s_-1.seq", "/s_99999999999.seq"}) {
        Asset asset(dir.path() + name, 0);
        asset.read(true);
        EXPECT_FALSE(asset.is_loaded()) << name;
        EXPECT_EQ(asset.get_data(), nullptr);
    }
    EXPECT_TRUE(capture.contains("(asset:"));
    EXPECT_TRUE(capture.contains("is outside the 3 frames"));
}

// Writes a 32-bit value little-endian over the four bytes starting at `at`.
void put_u32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Header and table fields that would make the reader go outside its buffers or the file.
TEST_F(AssetTest, InconsistentFieldsAreRefusedWithALogLine) {
    // Offsets follow seq_fixture's layout: 8 frame count, 12 width|height<<16, 16 row size, 20 and
    // 24 frame 0's offset and length. For example, 4 at 12 means width 4 and height 0. A raw
    // length of 47 misses the frame size 16*3 = 48. A compressed length of 70 exceeds
    // LZ4_compressBound(48) = 64.
    const struct {
        const char* name;
        bool compressed;
        size_t at;
        uint32_t value;
        const char* log;
    } cases[] = {
        {"frame count beyond the file", false, 8, 0x20000000u, "too short"},
        {"negative row size", false, 16, 0xFFFFFFF0u, "empty frame size"},
        {"zero height", false, 12, 4u, "empty frame size"},
        {"raw frame larger than the file", false, 16, 1u << 20, "larger than it can hold"},
        {"lz4 frame beyond the ratio bound", true, 16, 0x7FFFFFFFu, "larger than it can hold"},
        {"offset beyond the file", false, 20, 0xFFFFFFF0u, "beyond the end"},
        {"raw length not the frame size", false, 24, 47u, "does not fit"},
        {"lz4 length past the bound", true, 24, 70u, "does not fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the log check sees only that case's lines.
        capture.clear();
        SeqSpec spec;
        spec.compressed = c.compressed;
        std::string bytes = ae::test::make_seq_file(spec);
        put_u32(bytes, c.at, c.value);
        dir.write_file("broken.seq", bytes);
        Asset asset(dir.path() + "/broken_0.seq", 0);
        asset.read(true);
        EXPECT_FALSE(asset.is_loaded());
        EXPECT_TRUE(capture.contains(c.log));
    }
}

TEST_F(AssetTest, BadLz4BlockIsNotLoaded) {
    SeqSpec spec;
    spec.compressed = true;
    spec.frame_count = 1;
    std::string bytes = ae::test::make_seq_file(spec);
    // A token asking for more literals than the block holds.
    bytes[28] = static_cast<char>(0xF0);
    bytes[29] = static_cast<char>(0xFF);
    dir.write_file("bad.seq", bytes);
    Asset asset(dir.path() + "/bad_0.seq", 0);
    asset.read(true);
    EXPECT_FALSE(asset.is_loaded());
    EXPECT_TRUE(capture.contains("is not a valid LZ4 block"));
}

// Every prefix of a valid container: a frame is loaded only when it lies wholly in the prefix,
// and then it is right. AddressSanitizer watches for any read or write outside the buffers.
TEST_F(AssetTest, TruncatedContainersNeverReadOutOfBounds) {
    // Tries every length from 0 up to one byte short of the whole file, for each frame.
    // read(false) keeps the failed opens of the empty prefix out of the log.
    for (bool compressed : {false, true}) {
        SeqSpec spec;
        spec.compressed = compressed;
        const std::string bytes = ae::test::make_seq_file(spec);
        for (size_t length = 0; length < bytes.size(); ++length) {
            dir.write_file("cut.seq", bytes.substr(0, length));
            for (int i = 0; i < spec.frame_count; ++i) {
                Asset asset(dir.path() + "/cut_" + std::to_string(i) + ".seq", 0);
                asset.read(false);
                if (asset.is_loaded()) {
                    EXPECT_TRUE(frame_matches(asset, spec, i)) << length << " " << i;
                }
            }
        }
        // The last frame needs the whole file.
        dir.write_file("cut.seq", bytes.substr(0, bytes.size() - 1));
        Asset last(dir.path() + "/cut_2.seq", 0);
        last.read(false);
        EXPECT_FALSE(last.is_loaded());
    }
}

// Random byte flips anywhere in a compressed container: never a crash or a stray access.
TEST_F(AssetTest, CorruptedContainersAreSafe) {
    SeqSpec spec;
    spec.compressed = true;
    const std::string bytes = ae::test::make_seq_file(spec);
    // A fixed seed for this linear congruential generator makes all 300 rounds repeatable. Each
    // round flips 1 to 4 bytes and reads frame 0, 1 or 2.
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        std::string broken = bytes;
        for (int flips = 1 + next() % 4; flips > 0; --flips) broken[next() % broken.size()] ^= static_cast<char>(next());
        dir.write_file("noise.seq", broken);
        Asset asset(dir.path() + "/noise_" + std::to_string(next() % 3) + ".seq", 0);
        asset.read(false);
        if (asset.is_loaded()) {
            EXPECT_NE(asset.get_data(), nullptr);
        }
    }
}

}  // namespace
