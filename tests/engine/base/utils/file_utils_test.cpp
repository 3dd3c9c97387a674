/*
 * Tests the path-string helpers in file_utils, whole-file reading with its empty-output fallbacks,
 * and DataBuffer ownership. Directories come back with their trailing slash, and failed reads
 * leave the output string empty rather than untouched.
 */
#include "engine/base/utils/file_utils.h"

#include <gtest/gtest.h>

#include "engine/base/utils/data_buffer.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

TEST(FileUtilsTest, SplittingPaths) {
    std::string name, directory;
    // split_file_path writes into both out strings; a path with no slash gives an empty directory.
    ae::split_file_path("a/b/c.txt", name, directory);
    EXPECT_EQ(name, "c.txt");
    EXPECT_EQ(directory, "a/b/");
    ae::split_file_path("c.txt", name, directory);
    EXPECT_EQ(name, "c.txt");
    EXPECT_EQ(directory, "");

    // The extension is taken after the last dot of the final component, so the dot in "a.b/" is
    // ignored and "c.tar.gz" keeps "c.tar" as its base; a path ending in '/' has an empty base and
    // extension.
    const struct {
        const char* path;
        const char* directory;
        const char* base;
        const char* extension;
    } cases[] = {
        {"a/b/c.txt", "a/b/", "c", "txt"},
        {"c", "", "c", ""},
        {"a.b/c.tar.gz", "a.b/", "c.tar", "gz"},
        {"dir/", "dir/", "", ""},
    };
    for (const auto& c : cases) {
        const ae::ParsedFilePath parsed = ae::parse_file_path(c.path);
        EXPECT_EQ(parsed.directory, c.directory) << c.path;
        EXPECT_EQ(parsed.base_name, c.base) << c.path;
        EXPECT_EQ(parsed.extension, c.extension) << c.path;
    }

    ae::get_file_directory("c.txt", directory);
    EXPECT_EQ(directory, "c.txt");
    ae::get_file_directory("x/c.txt", directory);
    EXPECT_EQ(directory, "x/");
    std::string path = "x/y/z.png";
    ae::strip_file_directory(path);
    EXPECT_EQ(path, "z.png");
    EXPECT_EQ(ae::get_file_name_after_backslash("res\\tex\\a.png"), "a.png");
    EXPECT_EQ(ae::get_file_name_after_backslash("a.png"), "a.png");
}

TEST(FileUtilsTest, InsertBeforeExtension) {
    // The third argument is a set of separator characters, and the insertion goes before the last
    // one found; a name containing none of them, or an empty set, comes back unchanged.
    EXPECT_EQ(ae::insert_before_extension("a.b.png", "_mid", "."), "a.b_mid.png");
    EXPECT_EQ(ae::insert_before_extension("noext", "_mid", "."), "noext");
    EXPECT_EQ(ae::insert_before_extension("a.png", "_mid", ""), "a.png");
    EXPECT_EQ(ae::insert_before_extension("a-b.png", "_x", ".-"), "a-b_x.png");
}

TEST(FileUtilsTest, ReadingWholeFiles) {
    ae::test::TempDir dir;
    // The content holds an embedded NUL, so the read must go by length; the explicit length 5
    // stops the string constructor from ending at it.
    const std::string path = dir.write_file("f.txt", std::string("ab\0cd", 5));
    std::string text = "old";
    ae::read_file_to_string(path.c_str(), text);
    EXPECT_EQ(text, std::string("ab\0cd", 5));
    EXPECT_TRUE(ae::file_exists(path));

    // A missing file leaves the output empty rather than keeping "old".
    ae::read_file_to_string((dir.path() + "/missing").c_str(), text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ae::file_exists(dir.path() + "/missing"));

    register_defalut_log_module();
    ae::test::LogCapture capture;
    text = "old";
    // A null path also empties the output and logs under the file_utils tag; the log module must
    // be registered before the capture.
    ae::read_file_to_string(nullptr, text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(capture.contains("(file_utils:"));
}

TEST(DataBufferTest, OwnsWhatItAllocates) {
    ae::DataBuffer buffer;
    EXPECT_EQ(buffer.data(), nullptr);
    // assign copies the bytes into storage the buffer owns; reset(0) leaves a null, unowned
    // buffer, while reset(n) allocates n bytes.
    buffer.assign("abc", 3);
    EXPECT_TRUE(buffer.owned());
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 3), "abc");
    buffer.reset(0);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_FALSE(buffer.owned());
    buffer.reset(16);
    EXPECT_NE(buffer.data(), nullptr);
    EXPECT_EQ(buffer.size(), 16u);
}

}  // namespace
