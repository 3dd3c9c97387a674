/*
 * Drives TimerManager and Timer against a fake wall clock so every firing time is exact. Timers
 * are made through the manager, then started, paused or stopped one by one, and fire from
 * manager().update(), which calls each due callback with the timer id and its user data. A fired
 * timer stays registered through that tick and is gone after the next update, and a stopped one is
 * erased by the next update. The clock tests check that current_time_ms counts from its first
 * reading and that restart_clock re-arms that origin.
 */
#include "engine/base/utils/timer_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/utils/clock.h"

namespace {

using ae::Timer;
using ae::TimerManager;

uint64_t g_now = 1'000'000;
uint64_t fake_clock() { return g_now; }

std::vector<int> g_fired;
void record(int id, ae::MapData*) { g_fired.push_back(id); }

// Timers see time only through current_time_ms, whose origin is its first reading; the tests
// move the fake wall clock and read times relative to the origin.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ae::set_wall_clock_source(&fake_clock);
        // current_time_ms gives g_now minus its first reading, so origin_ms is that first reading
        // and at(t) later makes current_time_ms return base + t.
        origin_ms = g_now - ae::current_time_ms();
        g_fired.clear();
        // Each test gets a manager with no timers left over from earlier ones.
        TimerManager::destroy_instance();
    }
    void TearDown() override {
        TimerManager::destroy_instance();
        ae::set_wall_clock_source(nullptr);
    }
    void at(uint64_t t) { g_now = origin_ms + base + t; }
    TimerManager& manager() { return *TimerManager::get_instance(); }

    uint64_t origin_ms = 0;
    uint64_t base = 5000;
};

TEST_F(TimerTest, IdsComeFromOneCounter) {
    // next_id draws from the same counter add_timer uses, so taking one id moves it on: the timer
    // gets first + 1 and no timer holds first.
    const int first = Timer::next_id();
    Timer* timer = manager().add_timer(10, nullptr);
    EXPECT_EQ(timer->get_id(), first + 1);
    EXPECT_EQ(Timer::next_id(), first + 2);
    EXPECT_EQ(manager().get_timer(first + 1), timer);
    EXPECT_EQ(manager().get_timer(first), nullptr);
}

TEST_F(TimerTest, FiresAtItsDelayThenIsErased) {
    at(0);
    Timer* timer = manager().add_timer(100, &record);
    const int id = timer->get_id();
    timer->start();
    at(99);
    manager().update();
    EXPECT_TRUE(g_fired.empty());
    EXPECT_EQ(timer->get_elapsed_ms(), 99u);
    at(100);
    manager().update();
    EXPECT_EQ(g_fired, std::vector<int>({id}));
    EXPECT_TRUE(timer->is_finished());
    // Having fired, the timer stays registered until the next update erases it.
    EXPECT_EQ(manager().get_timer(id), timer);
    at(500);
    manager().update();
    EXPECT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(manager().get_timer(id), nullptr);
}

TEST_F(TimerTest, ZeroDelayFiresAtTheFirstTick) {
    Timer* started = manager().add_timer(0, &record);
    started->start();
    manager().add_timer(0, &record);  // never started: running time 0 reaches the delay too
    manager().update();
    EXPECT_EQ(g_fired.size(), 2u);
}

TEST_F(TimerTest, PausedTimeDoesNotCount) {
    const struct {
        const char* name;
        std::vector<uint64_t> pauses;
        uint64_t fires_at;
    } cases[] = {
        {"pause at 30, resume at 80", {30}, 150},
        {"pause at 30 and 60, resume at 80", {30, 60}, 120},
    };
    // Case one runs 0–30, is paused until 80 and needs 70 ms more, so it fires at 150. In case two
    // the expected 120 means the pause at 60 restarts the paused span, so 0–60 counts as run time
    // and 40 ms more after 80 reach 120.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_fired.clear();
        // Each case starts from a fresh manager.
        TimerManager::destroy_instance();
        at(0);
        Timer* timer = manager().add_timer(100, &record);
        timer->start();
        for (uint64_t t : c.pauses) {
            at(t);
            timer->pause();
        }
        at(80);
        // An update while the timer is paused must not fire it.
        manager().update();
        timer->resume();
        at(c.fires_at - 1);
        manager().update();
        EXPECT_TRUE(g_fired.empty());
        at(c.fires_at);
        manager().update();
        EXPECT_EQ(g_fired.size(), 1u);
    }
}

TEST_F(TimerTest, PauseAllResumesOnlyWhatItPaused) {
    at(0);
    Timer* a = manager().add_timer(100, &record);
    Timer* b = manager().add_timer(100, &record);
    a->start();
    b->start();
    at(10);
    b->pause();
    at(20);
    manager().pause_all();
    at(70);
    manager().resume_all();
    EXPECT_TRUE(a->is_running());
    EXPECT_TRUE(b->is_paused());
    // a ran 0–20, and the 20–70 pause under pause_all is not counted; b ran only 0–10.
    EXPECT_EQ(a->get_elapsed_ms(), 20u);
    EXPECT_EQ(b->get_elapsed_ms(), 10u);
}

TEST_F(TimerTest, StoppedRememberedTimerIsNotTouchedAfterErasure) {
    Timer* timer = manager().add_timer(100, &record);
    const int id = timer->get_id();
    timer->start();
    manager().pause_all();
    timer->stop();
    manager().update();
    EXPECT_EQ(manager().get_timer(id), nullptr);
    manager().resume_all();  // would use the erased timer if it were still remembered
    manager().update();
    EXPECT_TRUE(g_fired.empty());
}

int g_added_id = 0;
void add_started_timer(int, ae::MapData*) {
    g_fired.push_back(-1);
    Timer* added = TimerManager::get_instance()->add_timer(0, &record);
    g_added_id = added->get_id();
    added->start();
}

Timer* g_victim = nullptr;
void stop_victim(int, ae::MapData*) {
    g_fired.push_back(-2);
    g_victim->stop();
}

TEST_F(TimerTest, CallbacksMayAddAndStopTimersDuringATick) {
    // Reset here because the callback sets it only if it runs.
    g_added_id = 0;
    manager().add_timer(0, &add_started_timer)->start();
    manager().add_timer(0, &stop_victim)->start();
    g_victim = manager().add_timer(0, &record);
    g_victim->start();
    const int victim_id = g_victim->get_id();
    manager().update();
    // The victim is skipped and erased in this tick; the added timer fires in it.
    ASSERT_EQ(g_fired.size(), 3u);
    EXPECT_EQ(g_fired[0], -1);
    EXPECT_EQ(g_fired[1], -2);
    EXPECT_EQ(g_fired[2], g_added_id);
    EXPECT_EQ(manager().get_timer(victim_id), nullptr);
}

TEST_F(TimerTest, WithoutCallbackItNeverFinishes) {
    at(0);
    // With no callback the timer runs as a stopwatch: its elapsed time keeps growing past the
    // delay, and only stop gets it erased.
    Timer* stopwatch = manager().add_timer(10, nullptr);
    stopwatch->start();
    at(1000);
    manager().update();
    EXPECT_FALSE(stopwatch->is_finished());
    EXPECT_EQ(stopwatch->get_elapsed_ms(), 1000u);
    const int id = stopwatch->get_id();
    stopwatch->stop();
    manager().update();
    EXPECT_EQ(manager().get_timer(id), nullptr);
}

ae::MapData g_seen;
void keep_user_data(int, ae::MapData* data) { g_seen = *data; }

TEST_F(TimerTest, CallbackReceivesUserData) {
    // The timer is never started, yet with delay 0 it fires on the first update, as
    // ZeroDelayFiresAtTheFirstTick shows.
    Timer* timer = manager().add_timer(0, &keep_user_data);
    ae::MapData data;
    data.put_string("func_name", "later");
    timer->set_user_data(data);
    manager().update();
    EXPECT_EQ(g_seen.get_string("func_name"), "later");
}

TEST(ClockTest, CountsFromItsFirstReading) {
    ae::set_wall_clock_source(nullptr);
    const uint32_t first = ae::current_time_ms();
    EXPECT_LT(first, 60'000u);
    EXPECT_GE(ae::current_time_ms(), first);
}

TEST(ClockTest, RestartTakesTheNextReadingAsTheOrigin) {
    ae::set_wall_clock_source(&fake_clock);
    g_now = 7'000'000;
    // This first reading under the fake source is the origin that later readings count from.
    ae::current_time_ms();
    g_now += 250;
    EXPECT_EQ(ae::current_time_ms(), 250u);
    // restart_clock does not read the clock itself: the 1000 ms that pass before the next reading
    // are dropped, and that reading becomes the new 0.
    ae::restart_clock();
    g_now += 1000;
    EXPECT_EQ(ae::current_time_ms(), 0u);
    g_now += 40;
    EXPECT_EQ(ae::current_time_ms(), 40u);
    ae::set_wall_clock_source(nullptr);
}

}  // namespace
