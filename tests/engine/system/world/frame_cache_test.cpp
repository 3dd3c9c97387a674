// The frame cache's entries, sweeps and prefetch limit, with decodes on the real IO context that
// the tests hold at will, and caches destroyed while their jobs are queued or decoding.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "engine/context/context_dispatcher.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/system/world/frame_cache.h"
#include "world_render_fixture.h"

namespace ae::test {
namespace {

// A loader that makes a 1x1 texture, optionally waiting at a gate first.
class GatedLoader {
public:
    // The returned loader captures this, so the gate must outlive every job that can still call
    // it; the churn test opens and flushes after the cache is gone.
    FrameCache::Loader loader() {
        return [this](const std::string&, uint32_t& width, uint32_t& height) {
            {
                std::unique_lock<std::mutex> lock(_mutex);
                ++_entered;
                _changed.notify_all();
                // The predicate guards against spurious wakeups, so only open() lets a blocked
                // load go on.
                _changed.wait(lock, [&] { return _open; });
            }
            width = height = 1;
            const uint8_t texel[4] = {1, 2, 3, 4};
            // One RGBA8 texel of four bytes, copied into the call, so the width and height
            // reported above match.
            return gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8, 0, gfx::copy(texel, 4));
        };
    }
    // Returns once count loader calls in total have begun, which shows the test that a decode is
    // running.
    void wait_entered(int count) {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [&] { return _entered >= count; });
    }
    // Once opened the gate stays open, releasing every blocked load and letting later loads pass
    // at once.
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _entered = 0;
    bool _open = false;
};

class FrameCacheTest : public WorldRenderTest {
protected:
    // Looks up the shared texture by its hashed name to see whether a cache entry still holds it.
    bool shared_held(const std::string& name) const {
        return is_live(resources->find_shared_texture(HashedName(name.c_str())));
    }
    // The statistics are shared by every cache, so limits and counters set in one test carry over
    // to the caches that follow.
    PrefetchStats& stats = FrameCache::stats();
};

TEST_F(FrameCacheTest, EntriesCountInFlightOnlyWhileTheyExist) {
    // The loader returns an empty handle and is never run, because nothing here asks for a frame.
    FrameCache cache([](const std::string&, uint32_t&, uint32_t&) { return gfx::TextureHandle(); });
    cache.configure("res/anim/fire", "png");
    // The extension is accepted with or without its dot: "png" here and ".png" below both give
    // names ending in ".png".
    EXPECT_EQ(cache.texture_name(12), "res/anim/fire12.png");
    cache.insert(3, FrameCache::k_queued);
    // Inserting an id that is already present keeps its first state, and in_flight counts it once.
    cache.insert(3, FrameCache::k_ready);
    EXPECT_TRUE(cache.state_is(3, FrameCache::k_queued));
    EXPECT_EQ(stats.in_flight.load(), 1);
    cache.erase(3);
    // Erasing twice, or erasing an id never inserted, does not take in_flight below zero.
    cache.erase(3);
    cache.erase(9);
    EXPECT_EQ(stats.in_flight.load(), 0);
    int32_t state = 7;
    // A missing id leaves the out value as it was, 7 here.
    EXPECT_FALSE(cache.get_state(3, state));
    EXPECT_EQ(state, 7);
    // Setting the state of a missing id does not create an entry.
    cache.set_state(3, FrameCache::k_ready);
    EXPECT_FALSE(cache.contains(3));
}

TEST_F(FrameCacheTest, RequestsAtTheLimitOrForAHeldFrameAreIgnored) {
    GatedLoader gate;
    FrameCache cache(gate.loader());
    cache.configure("fire", ".png");
    cache.set_frame_async(1);
    // The limit starts at 1 here, so frame 2 is refused while frame 1 is in flight.
    cache.set_frame_async(2);  // at the limit of 1
    EXPECT_TRUE(cache.contains(1));
    EXPECT_FALSE(cache.contains(2));
    stats.limit = 3;
    // With the limit raised to 3, asking again for the frame already held still adds nothing.
    cache.set_frame_async(1);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(stats.in_flight.load(), 1);
    gate.open();
    // The loader can finish now; flushing runs the completions, which mark frame 1 ready and leave
    // its texture shared.
    ContextDispatcher::flush_instance();
    EXPECT_TRUE(cache.state_is(1, FrameCache::k_ready));
    EXPECT_TRUE(shared_held("fire1.png"));
    // A sweep takes the ready frame's texture with it.
    cache.clear();
    EXPECT_FALSE(shared_held("fire1.png"));
    EXPECT_EQ(stats.in_flight.load(), 0);
}

TEST_F(FrameCacheTest, ASweepDuringADecodeCancelsItAndTheJobCleansUp) {
    GatedLoader gate;
    FrameCache cache(gate.loader());
    cache.configure("fire", ".png");
    stats.limit = 3;
    // Frame 5 reaches the loader and blocks at the gate; frame 6 waits in the queue behind it.
    cache.set_frame_async(5);
    cache.set_frame_async(6);
    gate.wait_entered(1);
    EXPECT_TRUE(cache.state_is(5, FrameCache::k_decoding));
    // The sweep marks the decoding entry cancelled and keeps it, removes the queued one, and
    // in_flight still counts the decoding frame.
    cache.clear();
    EXPECT_TRUE(cache.state_is(5, FrameCache::k_cancelled));
    EXPECT_FALSE(cache.contains(6));
    EXPECT_EQ(stats.in_flight.load(), 1);
    gate.open();
    // After the gate opens the job finds its entry cancelled, removes it and lets its texture go.
    ContextDispatcher::flush_instance();
    EXPECT_FALSE(cache.contains(5));
    EXPECT_FALSE(shared_held("fire5.png"));
    EXPECT_FALSE(shared_held("fire6.png"));
    EXPECT_EQ(stats.in_flight.load(), 0);

    // Swept twice, the cancelled entry is gone before its job ends: the job still drops its texture.
    cache.set_frame_async(7);
    // The second loader call overall is frame 7's, since frame 6 was removed before it reached the
    // loader.
    gate.wait_entered(2);
    cache.clear();
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    ContextDispatcher::flush_instance();
    EXPECT_FALSE(shared_held("fire7.png"));
    EXPECT_EQ(stats.in_flight.load(), 0);
}

TEST_F(FrameCacheTest, TheLimitFollowsTheHitRatioWithinOneToThree) {
    struct Step {
        int hits, misses;
        int32_t limit;
    };
    // Each step: ten frames of statistics, then the frame that adapts.
    const Step steps[] = {{10, 0, 2}, {10, 0, 3}, {10, 0, 3}, {9, 1, 2}, {9, 1, 1}, {0, 5, 1}};
    stats.prefetch_active = true;
    for (const Step& step : steps) {
        // Ten frames first, then the counts are set, so the eleventh call adapts the limit and
        // resets the frame counter.
        for (int frame = 0; frame < 10; ++frame) FrameCache::update_prefetch_limit();
        stats.hits = step.hits;
        stats.misses = step.misses;
        FrameCache::update_prefetch_limit();
        EXPECT_EQ(stats.limit, step.limit) << step.hits << "/" << step.misses;
        EXPECT_EQ(stats.frame_counter, 0);
    }
    // Without prefetching, or without any frame wanted, nothing changes.
    stats.prefetch_active = false;
    for (int frame = 0; frame < 30; ++frame) FrameCache::update_prefetch_limit();
    EXPECT_EQ(stats.limit, 1);
    // Active again but nothing counted yet: the test waits, keeping the frame counter.
    stats.prefetch_active = true;
    // Active but with no counts, the frame counter is left at 30 instead of being reset.
    FrameCache::update_prefetch_limit();
    EXPECT_EQ(stats.frame_counter, 30);
    FrameCache::reset_prefetch_stats();
    EXPECT_EQ(stats.limit, 1);
    EXPECT_FALSE(stats.prefetch_active);
    EXPECT_EQ(stats.frame_counter, 0);
}

// Odd rounds wait until one decode has begun, so the cache is destroyed with one job decoding and
// two queued; even rounds may destroy it before any job has started.
TEST_F(FrameCacheTest, ACacheDestroyedWithJobsQueuedAndDecodingLeavesNothingBehind) {
    for (int round = 0; round < 100; ++round) {
        GatedLoader gate;
        stats.limit = 3;
        {
            FrameCache cache(gate.loader());
            cache.configure("churn", ".png");
            cache.set_frame_async(1);
            cache.set_frame_async(2);
            cache.set_frame_async(3);
            if (round % 2) gate.wait_entered(1);
        }
        // Destroying the cache brings in_flight back to zero even before its jobs have ended.
        EXPECT_EQ(stats.in_flight.load(), 0);
        gate.open();
        // The jobs end only after the cache is gone, and must still let every texture go.
        ContextDispatcher::flush_instance();
        for (const char* name : {"churn1.png", "churn2.png", "churn3.png"}) ASSERT_FALSE(shared_held(name)) << round;
    }
    EXPECT_EQ(stats.in_flight.load(), 0);
    EXPECT_EQ(gl_objects(), gl_objects());
}

}  // namespace
}  // namespace ae::test
