#include "engine/filter_framework/handle_registry.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::FloatArrayHandle;
using ae::HandleRegistry;

TEST(HandleRegistry, IssuedRecordReadsBackUntilRevoked) {
    float data[3] = {1, 2, 3};
    FloatArrayHandle record{data, 3};
    const std::string text = HandleRegistry::issue(&record);
    EXPECT_EQ(text, std::to_string(reinterpret_cast<uintptr_t>(&record)));

    FloatArrayHandle out{nullptr, -1};
    ASSERT_TRUE(HandleRegistry::read(text, out));
    EXPECT_EQ(out.data, data);
    EXPECT_EQ(out.count, 3);

    HandleRegistry::revoke(&record);
    register_defalut_log_module();
    ae::test::LogCapture log;
    FloatArrayHandle stale{nullptr, -1};
    EXPECT_FALSE(HandleRegistry::read(text, stale));
    EXPECT_EQ(stale.count, -1);
    EXPECT_TRUE(log.contains("names no live record"));
}

TEST(HandleRegistry, TextsThatNameNoIssuedRecordFailUntouched) {
    FloatArrayHandle record{nullptr, 1};
    const std::string text = HandleRegistry::issue(&record);
    // Another address, a record of another type, and texts that are not plain decimal numbers.
    const std::string unknown = std::to_string(reinterpret_cast<uintptr_t>(&record) + 8);
    const char* const bad[] = {"", "0", "-1", "+12", " 12", "12 ", "12abc", "0x10", "99999999999999999999999"};
    FloatArrayHandle out{nullptr, -7};
    EXPECT_FALSE(HandleRegistry::read(unknown, out));
    for (const char* text_case : bad) EXPECT_FALSE(HandleRegistry::read(text_case, out)) << '"' << text_case << '"';
    ae::ImageRecord image{nullptr, -7, -7, -7};
    EXPECT_FALSE(HandleRegistry::read(text, image));
    EXPECT_EQ(out.count, -7);
    EXPECT_EQ(image.width, -7);
    HandleRegistry::revoke(&record);
}

}  // namespace
