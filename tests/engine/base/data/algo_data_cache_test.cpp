/*
 * Checks AlgoDataCache, a singleton that takes algorithm records through set_algo_handle, keeps
 * recent ones per registered type in a ring, and delivers only the newest on each frame. Delivery
 * goes to a consumer made of three callbacks: a readiness check, a receiver of each record as a
 * MapData, and a call made for each face record. add_algo_types registers types into one of two
 * maps, and a type is looked up in the first map that has it. Face records of type 10 also go
 * straight into the LandMark store. TearDown destroys both singletons, so every test starts empty.
 */
#include "engine/base/data/algo_data_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/data/algo_handle_fixture.h"
#include "engine/base/data/landmark.h"
#include "engine/filter_framework/filter_manager.h"
#include "support/tracked_faces.h"

namespace {

using ae::AlgoDataCache;
using ae::MapData;
using ae::test::BuiltHandle;

class AlgoDataCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache = AlgoDataCache::get_instance();
        // The consumer's parts, in order: readiness, delivery of one record, and face-handler
        // preparation. The tests flip ready to hold deliveries back.
        cache->set_consumer({[this] { return ready; },
                             [this](MapData& data) {
                                 // Each delivery is recorded as type * 1000 + time stamp; for
                                 // example, type 5 with stamp 6 gives 5006. A missing type would
                                 // give -1000 plus the stamp.
                                 delivered.push_back(data.get_int_or("type", -1) * 1000 +
                                                     std::stoi(data.get_string("time_stamp")));
                             },
                             [this] { ++face_handlers_prepared; }});
    }
    void TearDown() override {
        // LandMark is destroyed too, since face records fill it and would otherwise carry faces
        // into the next test.
        AlgoDataCache::destroy_instance();
        ae::LandMark::destroy_instance();
    }

    // The pipeline's start of a frame.
    void frame() { AlgoDataCache::deliver_to_instance(); }

    AlgoDataCache* cache = nullptr;
    // Answer of the readiness callback; true lets each frame deliver.
    bool ready = true;
    std::vector<int> delivered;  // type * 1000 + time stamp
    // Counts calls of the consumer's third callback.
    int face_handlers_prepared = 0;
};

TEST_F(AlgoDataCacheTest, OnlyRegisteredTypesAreTaken) {
    BuiltHandle five(5, 1);
    // Before any type is registered, a real record, null and an address never issued are all
    // refused, and a frame delivers nothing.
    EXPECT_FALSE(cache->set_algo_handle(&five.handle));
    EXPECT_FALSE(cache->set_algo_handle(nullptr));
    EXPECT_FALSE(cache->set_algo_handle(reinterpret_cast<const ae::AlgoHandle*>(-64)));
    frame();
    EXPECT_TRUE(delivered.empty());

    // Registering types returns true; removing a type makes its records refused again.
    EXPECT_TRUE(cache->add_algo_types({5, 6}, 1));
    EXPECT_TRUE(cache->set_algo_handle(&five.handle));
    cache->remove_algo_types({5});
    EXPECT_FALSE(cache->set_algo_handle(&five.handle));
}

TEST_F(AlgoDataCacheTest, NewestCopyIsDeliveredOnce) {
    cache->add_algo_types({5}, 1);
    BuiltHandle first(5, 1);
    ASSERT_TRUE(cache->set_algo_handle(&first.handle));
    frame();
    // The second frame finds nothing new, so the record is delivered only once.
    frame();
    EXPECT_EQ(delivered, std::vector<int>({5001}));

    // Five records between two frames: the fifth replaced the first in the ring, and only it goes.
    for (int n = 2; n <= 6; ++n) {
        BuiltHandle record(5, n);
        ASSERT_TRUE(cache->set_algo_handle(&record.handle));
    }
    frame();
    EXPECT_EQ(delivered, std::vector<int>({5001, 5006}));
}

TEST_F(AlgoDataCacheTest, TypesOfBothMapsAreDeliveredInOrder) {
    // The types are registered as 7 and then 6, 5 across two maps, yet delivery comes out here as
    // 5, 6, 7.
    cache->add_algo_types({7}, 0);
    cache->add_algo_types({6, 5}, 1);
    for (int type : {7, 6, 5}) {
        BuiltHandle record(type, 1);
        cache->set_algo_handle(&record.handle);
    }
    frame();
    EXPECT_EQ(delivered, std::vector<int>({5001, 6001, 7001}));
}

// A type in both maps is found in the first; removing it there leaves the second's ring.
TEST_F(AlgoDataCacheTest, TypeInBothMaps) {
    cache->add_algo_types({5}, 1);
    cache->add_algo_types({5}, 2);
    BuiltHandle record(5, 1);
    ASSERT_TRUE(cache->set_algo_handle(&record.handle));
    frame();
    EXPECT_EQ(delivered, std::vector<int>({5001}));
    // The first removal takes the type from the first map only, so the record is still accepted
    // through the second.
    cache->remove_algo_types({5});
    EXPECT_TRUE(cache->set_algo_handle(&record.handle));
    // A second removal takes the type from the second map too.
    cache->remove_algo_types({5});
    EXPECT_FALSE(cache->set_algo_handle(&record.handle));
}

TEST_F(AlgoDataCacheTest, DataWaitsWhileTheApplicationCannotTakeIt) {
    cache->add_algo_types({5}, 1);
    BuiltHandle record(5, 3);
    cache->set_algo_handle(&record.handle);
    // While not ready, the record stays stored rather than being dropped, and it goes on the next
    // ready frame.
    ready = false;
    frame();
    EXPECT_TRUE(delivered.empty());
    ready = true;
    frame();
    EXPECT_EQ(delivered, std::vector<int>({5003}));

    // An empty consumer has no delivery callback, so a newly stored record reaches nobody.
    cache->set_consumer({});
    cache->set_algo_handle(&record.handle);
    frame();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(AlgoDataCacheTest, FaceRecordsGoToTheLandmarkStore) {
    ae::LandMark& store = *ae::LandMark::get_instance();
    // Even with no consumer at all, face records reach the store.
    cache->set_consumer({});  // no application at all
    cache->add_algo_types({10}, 1);
    ae::test::TrackedFaces faces(2, 1, 360.0f);
    BuiltHandle face(10, 44);
    face.handle.width = 720;
    face.handle.height = 1280;
    face.handle.face_result = &faces.result;
    // The store is filled inside set_algo_handle itself, before any frame runs.
    ASSERT_TRUE(cache->set_algo_handle(&face.handle));
    EXPECT_EQ(store.get_face_count(), 2);
    EXPECT_EQ(store.get_current_face_result()->time_stamp(), 44);
    std::vector<float> subset;
    store.get_normalized_face_points(subset, 0);
    ASSERT_FALSE(subset.empty());
    EXPECT_FLOAT_EQ(subset[0], 0.5f);
    frame();
    // Nothing reaches the fixture's list, because the consumer was emptied.
    EXPECT_TRUE(delivered.empty());

    BuiltHandle no_face(10, 45);
    ASSERT_TRUE(cache->set_algo_handle(&no_face.handle));
    // A face record without a face result empties the store.
    EXPECT_EQ(store.get_face_count(), 0);
}

TEST_F(AlgoDataCacheTest, FaceHandlerIsPreparedForEveryFaceRecord) {
    cache->add_algo_types({10}, 1);
    ae::test::TrackedFaces faces(1, 1, 10.0f);
    BuiltHandle face(10, 1);
    face.handle.face_result = &faces.result;
    cache->set_algo_handle(&face.handle);
    cache->set_algo_handle(&face.handle);
    // The third callback runs for each face record set, even when the same record is set twice.
    EXPECT_EQ(face_handlers_prepared, 2);
}

TEST_F(AlgoDataCacheTest, DroppingTheFaceTypeClearsTheLandmarkStore) {
    ae::LandMark& store = *ae::LandMark::get_instance();
    ae::test::TrackedFaces faces(1, 1, 10.0f);
    BuiltHandle face(10, 1);
    face.handle.face_result = &faces.result;
    // Both removing type 10 and clearing the whole cache must leave the store without faces.
    const std::vector<std::function<void()>> drops = {[&] { cache->remove_algo_types({10}); },
                                                      [&] { cache->clear(); }};
    for (const auto& drop : drops) {
        cache->add_algo_types({10}, 1);
        cache->set_algo_handle(&face.handle);
        ASSERT_EQ(store.get_face_count(), 1);
        drop();
        EXPECT_EQ(store.get_face_count(), 0);
    }
}

// A frame after destruction finds no cache; a new cache starts empty.
TEST_F(AlgoDataCacheTest, FrameAfterDestructionDeliversNothing) {
    cache->add_algo_types({5}, 1);
    BuiltHandle record(5, 1);
    cache->set_algo_handle(&record.handle);
    AlgoDataCache::destroy_instance();
    // deliver_to_instance finds no cache and does nothing.
    frame();
    EXPECT_TRUE(delivered.empty());
    cache = AlgoDataCache::get_instance();
    // The new instance has no registered types, so the same record is refused.
    EXPECT_FALSE(cache->set_algo_handle(&record.handle));
}

// Reads the frame pipeline's hook the way the render thread does.
struct PipelineProbe : ae::FilterManager {
    // Reads FilterManager's protected atomic hook through a member pointer formed via the derived
    // class, which C++ allows.
    static ae::OnAlgoCacheDataReadyCallback* callback() {
        auto hook = &PipelineProbe::_algo_data_ready_callback;
        return (FilterManager::get_instance()->*hook).load();
    }
};

// The pipeline calls into the cache from its creation until its destruction; a frame that picked
// up the hook just before the cache went finds nothing to deliver.
TEST_F(AlgoDataCacheTest, FramePipelineReachesTheCacheWhileItLives) {
    ae::OnAlgoCacheDataReadyCallback* hook = PipelineProbe::callback();
    ASSERT_NE(hook, nullptr);
    cache->add_algo_types({5}, 1);
    BuiltHandle record(5, 7);
    cache->set_algo_handle(&record.handle);
    hook->on_algo_cache_data_ready();
    EXPECT_EQ(delivered, std::vector<int>{5007});

    AlgoDataCache::destroy_instance();
    // Destroying the cache sets the hook back to null.
    EXPECT_EQ(PipelineProbe::callback(), nullptr);
    // A hook read earlier can still be called, but it delivers nothing.
    hook->on_algo_cache_data_ready();
    EXPECT_EQ(delivered.size(), 1u);
}

// Java threads store records while the render thread delivers them; every delivery is a newer
// record than the last, and none is torn.
TEST_F(AlgoDataCacheTest, StoringAndDeliveringOnTwoThreads) {
    cache->add_algo_types({5}, 1);
    std::atomic<bool> stop{false};
    // Each BuiltHandle dies right after its call, so anything delivered later must come from the
    // cache's own copy.
    std::thread java([&] {
        for (int n = 1; !stop.load(); ++n) {
            BuiltHandle record(5, n);
            cache->set_algo_handle(&record.handle);
        }
    });
    // Frames run on this thread for half a second while the writer keeps storing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) frame();
    stop.store(true);
    java.join();
    ASSERT_FALSE(delivered.empty());
    // All records are type 5, so the codes order by stamp. Strictly rising codes mean each
    // delivery is newer than the one before.
    for (size_t i = 1; i < delivered.size(); ++i) EXPECT_GT(delivered[i], delivered[i - 1]);
}

}  // namespace
