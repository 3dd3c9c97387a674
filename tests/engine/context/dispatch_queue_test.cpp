/*
 * Tests a dispatch_queue that runs posted jobs one at a time on its own worker thread.
 * dispatch_async only queues a job, dispatch_sync waits for its job to finish, and dispatch_flush
 * waits for everything queued before it. The tests check posting order, waiting, is_current on
 * each thread, worker thread naming, draining on destruction, posting from inside a job, and
 * exactly-once running under contention.
 */
#include "engine/context/dispatch_queue.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log/str_format.h"

namespace {

// pthread names on Linux hold at most 15 characters plus the terminating NUL, hence 16 bytes; the
// zeroed buffer yields an empty string if the call fails.
std::string current_thread_name() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(DispatchQueueTest, JobsRunInPostingOrderAndSyncRunsAfterThem) {
    dispatch_queue queue("order");
    std::vector<int> seen;
    // Each job only appends on the worker; seen is read only after the dispatch_sync below has
    // returned, so the test thread never touches it while jobs run.
    for (int i = 0; i < 100; ++i) queue.dispatch_async([&seen, i] { seen.push_back(i); });
    queue.dispatch_sync([&seen] { seen.push_back(100); });
    ASSERT_EQ(seen.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(DispatchQueueTest, FlushWaitsForALongJob) {
    dispatch_queue queue("flush");
    std::atomic<bool> finished{false};
    queue.dispatch_async([&finished] {
        // The sleep keeps the job running when dispatch_flush is called, so a flush that returned
        // early would leave finished false.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    queue.dispatch_flush();
    EXPECT_TRUE(finished);
}

TEST(DispatchQueueTest, IsCurrentOnlyOnTheWorker) {
    dispatch_queue queue("current");
    EXPECT_FALSE(queue.is_current());
    bool inside = false;
    queue.dispatch_sync([&] { inside = queue.is_current(); });
    EXPECT_TRUE(inside);
    bool other = true;
    // A thread other than the worker and the test thread must also see false.
    std::thread([&] { other = queue.is_current(); }).join();
    EXPECT_FALSE(other);
}

TEST(DispatchQueueTest, ThreadNames) {
    // The expected thread name for this case is the last 15 characters, unlike the other cases,
    // which keep the first 15.
    const std::string gl_name = ae::str_format("ART.GLQueue-%p", reinterpret_cast<void*>(0x7c2a4b3d8e10));
    const struct {
        std::string queue_name;
        std::string thread_name;
    } cases[] = {
        {gl_name, gl_name.substr(gl_name.size() - 15)},
        {"short.name", "short.name"},
        {"exactly15chars.", "exactly15chars."},
        {"a.long.name@with.at.sign", "a.long.name@wit"},
        {"a-long-name-without-a-dot", "a-long-name-wit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatch_queue::thread_name_for(c.queue_name), c.thread_name) << c.queue_name;
        dispatch_queue queue(c.queue_name);
        std::string seen;
        queue.dispatch_sync([&seen] { seen = current_thread_name(); });
        EXPECT_EQ(seen, c.thread_name) << c.queue_name;
    }
}

TEST(DispatchQueueTest, DestructionRunsEveryPendingJob) {
    std::atomic<int> ran{0};
    {
        dispatch_queue queue("drain");
        std::mutex gate;
        std::unique_lock<std::mutex> hold(gate);
        // The test thread holds gate, so this first job blocks on it and the ten counting jobs
        // queue up behind it.
        queue.dispatch_async([&gate] { std::lock_guard<std::mutex> wait(gate); });
        for (int i = 0; i < 10; ++i) queue.dispatch_async([&ran] { ++ran; });
        hold.unlock();
    }
    // All ten ran by the time the scope closed, so destroying the queue ran its pending jobs
    // rather than dropping them.
    EXPECT_EQ(ran, 10);
}

TEST(DispatchQueueTest, JobPostedFromAJobRunsAfterIt) {
    dispatch_queue queue("nested");
    std::vector<int> seen;
    queue.dispatch_sync([&] {
        // Posting from the worker must not block; the new job waits behind the running one, so 1
        // is pushed before 2, and the flush below waits for 2.
        queue.dispatch_async([&seen] { seen.push_back(2); });
        seen.push_back(1);
    });
    queue.dispatch_flush();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(DispatchQueueTest, ManyThreadsSyncEachJobExactlyOnce) {
    dispatch_queue queue("many");
    // counter is a plain int: 8 threads times 200 jobs give 1600 only if every job runs once and
    // the jobs never overlap.
    int counter = 0;  // touched only on the worker
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) queue.dispatch_sync([&counter] { ++counter; });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 1600);
}

}  // namespace
