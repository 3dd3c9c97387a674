// The main of every test program: each test starts from the engine state of a fresh process, so a
// program run whole passes exactly as it does one test per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/engine_state.h"

namespace {

class FreshEngineState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ae::test::reset_engine_state(); }
};

}  // namespace

// The test environment as the sanitizers' defaults, so a program behaves the same under CTest, run
// whole or started by hand; variables set in the environment override them.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return AE_TEST_ASAN_OPTIONS; }
extern "C" const char* __lsan_default_options() { return AE_TEST_LSAN_OPTIONS; }
extern "C" const char* __ubsan_default_options() { return AE_TEST_UBSAN_OPTIONS; }
#endif

int main(int argc, char** argv) {
    // ctest runs one test per core; llvmpipe would otherwise start a thread per core in each.
    setenv("LP_NUM_THREADS", "2", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineState);
    return RUN_ALL_TESTS();
}
