/*
 * Checks print_log. It drops a message unless its level's switch in g_log_level_switch is on and
 * its module is registered and enabled. Modules can be linked with connect_module, so that
 * switching one off also silences another. Each written line reaches ae::test::LogCapture as a
 * priority, a bracketed module tag and the formatted text. The level switches and module states
 * are global, so the fixture registers the default modules before and after every test to keep one
 * test's changes out of the next.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    // Registering the defaults leaves only LEVEL_ERROR on, as the first test shows, and it also
    // undoes module switches and links.
    void SetUp() override { register_defalut_log_module(); }
    void TearDown() override { register_defalut_log_module(); }

    ae::test::LogCapture capture;
};

TEST_F(LogTest, RegistrationLeavesOnlyErrorOn) {
    print_log(LEVEL_INFO, MODULE_FILTER_FRAMEWORK, "info\n");
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "debug\n");
    print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "warn\n");
    // Only this error line gets through, with priority 6.
    print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "error %d\n", 7);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, 6);
    EXPECT_EQ(lines[0].tag, "[FilterFramework]");
    EXPECT_EQ(lines[0].text, "error 7\n");
}

TEST_F(LogTest, LevelsWriteAtTheirAndroidPriorities) {
    // The three levels that registration leaves off are switched on directly in the global array.
    // TearDown's re-registration switches them off again.
    g_log_level_switch[LEVEL_INFO] = g_log_level_switch[LEVEL_DEBUG] = g_log_level_switch[LEVEL_WARN] = 1;
    const struct {
        LOG_LEVEL level;
        int priority;
    } cases[] = {{LEVEL_INFO, 4}, {LEVEL_DEBUG, 3}, {LEVEL_WARN, 5}, {LEVEL_ERROR, 6}};
    for (const auto& c : cases) {
        capture.clear();
        print_log(c.level, MODULE_LUA, "x");
        ASSERT_EQ(capture.lines().size(), 1u) << c.level;
        EXPECT_EQ(capture.lines()[0].priority, c.priority) << c.level;
        EXPECT_EQ(capture.lines()[0].tag, "[Lua]");
    }
}

TEST_F(LogTest, LevelOutsideRangeOrSwitchedOffPrintsNothing) {
    // Cast values outside the four LOG_LEVEL levels print nothing, just as a level that is
    // switched off does.
    print_log(static_cast<LOG_LEVEL>(4), MODULE_DEFAULT, "x");
    print_log(static_cast<LOG_LEVEL>(-1), MODULE_DEFAULT, "x");
    g_log_level_switch[LEVEL_ERROR] = 0;
    print_log(LEVEL_ERROR, MODULE_DEFAULT, "x");
    EXPECT_TRUE(capture.lines().empty());
}

// An off level must not even format: a "%s" with a dangling pointer would crash if it did.
TEST_F(LogTest, OffLevelDoesNotFormat) {
    const char* dangling = reinterpret_cast<const char*>(16);
    print_log(LEVEL_INFO, MODULE_DEFAULT, "%s", dangling);
    EXPECT_TRUE(capture.lines().empty());
}

// The link runs one way. Switching MODULE_SHADER off also silences MODULE_PROGRAM. Switching it
// back on does not bring MODULE_PROGRAM back, and switching MODULE_PROGRAM off leaves
// MODULE_SHADER on.
TEST_F(LogTest, SwitchingShaderOffAlsoSilencesProgramButNotTheOtherWay) {
    enable_module_log(MODULE_SHADER, false);
    print_log(LEVEL_ERROR, MODULE_SHADER, "s");
    print_log(LEVEL_ERROR, MODULE_PROGRAM, "p");
    EXPECT_TRUE(capture.lines().empty());

    enable_module_log(MODULE_SHADER, true);
    print_log(LEVEL_ERROR, MODULE_SHADER, "s");
    print_log(LEVEL_ERROR, MODULE_PROGRAM, "p");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].tag, "[Shader]");

    // MODULE_PROGRAM has to be enabled on its own, because re-enabling MODULE_SHADER did not. Only
    // then can the following disable be seen to leave MODULE_SHADER alone.
    enable_module_log(MODULE_PROGRAM, true);
    capture.clear();
    enable_module_log(MODULE_PROGRAM, false);
    print_log(LEVEL_ERROR, MODULE_SHADER, "s");
    print_log(LEVEL_ERROR, MODULE_PROGRAM, "p");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].tag, "[Shader]");
}

// With Lua and makeup linked both ways, disabling Lua silences makeup, and the walk over the links
// ends instead of going round the cycle.
TEST_F(LogTest, LinkCycleTerminates) {
    connect_module(MODULE_LUA, MODULE_MAKEUP);
    connect_module(MODULE_MAKEUP, MODULE_LUA);
    enable_module_log(MODULE_LUA, false);
    print_log(LEVEL_ERROR, MODULE_MAKEUP, "m");
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LogTest, UnregisteredModulePrintsNothing) {
    // 42 is cast past the module values this test registers, and such a module prints nothing.
    print_log(LEVEL_ERROR, static_cast<MODULE_TYPE>(42), "x");
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LogTest, LongTextIsCutTo1023Bytes) {
    const std::string long_text(5000, 'a');
    // Of 5000 'a' characters, only the first 1023 appear, even though a single %s produced them.
    print_log(LEVEL_ERROR, MODULE_DEFAULT, "%s", long_text.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, std::string(1023, 'a'));
}

TEST_F(LogTest, PercentInArgumentIsPrintedLiterally) {
    // The format conversions inside an argument are copied as text and never interpreted a second
    // time.
    print_log(LEVEL_ERROR, MODULE_DEFAULT, "value %s\n", "%s %d %n");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, "value %s %d %n\n");
}

TEST_F(LogTest, PrefixMacroNamesFileStemAndLine) {
    // The expected line number is taken here, one line above the macro. The prefix uses the file
    // name without its extension.
    const int line = __LINE__ + 1;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "the jar and so version is not identical\n");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text,
              "(log_test:" + std::to_string(line) + ":) the jar and so version is not identical\n");
}

TEST_F(LogTest, LoggingWritesTextUnformatted) {
    // logging takes its tag as given and writes its text without formatting, so "%" and "%d" come
    // out unchanged. WARN maps to priority 5, as it does in print_log.
    logging(LEVEL_WARN, "[Custom]", "100% %d");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].priority, 5);
    EXPECT_EQ(capture.lines()[0].tag, "[Custom]");
    EXPECT_EQ(capture.lines()[0].text, "100% %d");
}

}  // namespace
