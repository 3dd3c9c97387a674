// The engine registers its log modules at start-up; so does this test program, with every level
// on, so that the registry's warnings and notes reach the capture.
#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace {

class LogModules : public ::testing::Environment {
public:
    void SetUp() override {
        register_defalut_log_module();
        for (uint8_t& level : g_log_level_switch) level = 1;
    }
};

const auto* const g_log_modules = ::testing::AddGlobalTestEnvironment(new LogModules);

}  // namespace
