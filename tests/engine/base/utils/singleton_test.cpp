/*
 * Checks ae::Singleton through a Counted subclass whose constructor and destructor bump global
 * atomic counters. Eight threads racing on the first get_instance must build exactly one object
 * and all see its pointer. destroy_instance must tear it down once and do nothing when repeated,
 * and the next get_instance must build a fresh one.
 */
#include "engine/base/utils/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_constructed{0};
std::atomic<int> g_destroyed{0};

class Counted : public ae::Singleton<Counted> {
public:
    ~Counted() override { g_destroyed.fetch_add(1); }

private:
    // The constructor is private, so only the befriended base can create the instance.
    friend class ae::Singleton<Counted>;
    Counted() { g_constructed.fetch_add(1); }
};

// Each test starts with no instance and fresh counts, whatever ran before it.
class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Counted::destroy_instance();
        g_constructed = 0;
        g_destroyed = 0;
    }
};

TEST_F(SingletonTest, ConcurrentFirstUseMakesOneInstance) {
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = Counted::get_instance(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(g_constructed.load(), 1);
    for (Counted* instance : seen) EXPECT_EQ(instance, seen[0]);
}

TEST_F(SingletonTest, DestroyedInstanceIsRemadeOnNextUse) {
    Counted::get_instance();
    // Read before the teardown, so the rebuilt instance shows up as exactly one more construction.
    const int made = g_constructed.load();
    Counted::destroy_instance();
    EXPECT_EQ(g_destroyed.load(), 1);
    Counted::destroy_instance();  // nothing left to destroy
    EXPECT_EQ(g_destroyed.load(), 1);
    EXPECT_NE(Counted::get_instance(), nullptr);
    EXPECT_EQ(g_constructed.load(), made + 1);
}

}  // namespace
