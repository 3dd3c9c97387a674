#include "engine/filter_framework/handle_registry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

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

// Handles held as numbers (by Java) resolve to the object itself: only while issued, only as the
// type they were issued as, and a take revokes in the same step, so a handle given back twice is
// taken once.
TEST(HandleRegistry, NumericHandlesResolveWhileIssuedAndAreTakenOnce) {
    struct Held {
        int value;
    };
    Held first{1};
    Held second{2};
    FloatArrayHandle other{nullptr, 0};
    const auto number = [](const void* p) { return static_cast<long long>(reinterpret_cast<intptr_t>(p)); };
    HandleRegistry::issue(&first);
    HandleRegistry::issue(&second);
    HandleRegistry::issue(&other);

    EXPECT_EQ(HandleRegistry::find<Held>(number(&first)), &first);
    register_defalut_log_module();
    ae::test::LogCapture log;
    const long long unknown[] = {number(&other), number(&first) + 1, 0, -number(&first)};
    for (long long handle : unknown) EXPECT_EQ(HandleRegistry::find<Held>(handle), nullptr) << handle;
    EXPECT_EQ(log.matching("names no live record").size(), std::size(unknown));

    EXPECT_EQ(HandleRegistry::take<Held>(number(&first)), &first);
    EXPECT_EQ(HandleRegistry::take<Held>(number(&first)), nullptr);
    EXPECT_EQ(HandleRegistry::find<Held>(number(&first)), nullptr);

    // An owner ending them all takes every record of its type, and no other.
    EXPECT_EQ(HandleRegistry::take_all<Held>(), std::vector<Held*>{&second});
    EXPECT_EQ(HandleRegistry::find<Held>(number(&second)), nullptr);
    EXPECT_EQ(HandleRegistry::find<FloatArrayHandle>(number(&other)), &other);
    HandleRegistry::revoke(&other);
}

}  // namespace
