// The engine registers its log modules at start-up; so does this test program, so that the lines
// the scripting layer writes reach the capture.
#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace {

class LogModules : public ::testing::Environment {
public:
    void SetUp() override { register_defalut_log_module(); }
};

const auto* const g_log_modules = ::testing::AddGlobalTestEnvironment(new LogModules);

}  // namespace
