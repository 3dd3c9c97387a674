// The main of every test program: each test starts from the engine state of a fresh process, so a
// program run whole passes exactly as it does one test per process.
#include <gtest/gtest.h>

#include "support/engine_state.h"

namespace {

class FreshEngineState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ae::test::reset_engine_state(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineState);
    return RUN_ALL_TESTS();
}
