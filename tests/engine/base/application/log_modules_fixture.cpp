// The engine registers its log modules at start-up; so does this test program, with warnings on,
// so that the refusals of the run-state machine reach the capture.
#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace {

class LogModules : public ::testing::Environment {
public:
    void SetUp() override {
        register_defalut_log_module();
        g_log_level_switch[LEVEL_WARN] = 1;
    }
};

const auto* const g_log_modules = ::testing::AddGlobalTestEnvironment(new LogModules);

}  // namespace
