// The algorithm-data cache: deep copies of the newest algorithm records per registered type, taken
// in on Java threads and delivered to the scripts once per rendered frame; face records go to the
// landmark store instead. One mutex guards everything, and is held while scripts receive the data.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/bridge/map_data.h"
#include "engine/base/data/algo_handle.h"

namespace ae {

// One stored copy and whether the scripts have had it.
struct AlgoDataEntry {
    AlgoHandle* copy = nullptr;
    bool consumed = false;
};

// The last four copies of one type; `index` names the newest, -1 before the first.
struct AlgoDataRing {
    static constexpr int kEntries = 4;
    int index = -1;
    std::vector<std::unique_ptr<AlgoDataEntry>> entries{kEntries};
};

// What the cache needs of the application runtime, installed by the application controller.
struct AlgoDataConsumer {
    // Whether the current application exists, is not interrupted and has a current scene.
    std::function<bool()> ready;
    // Hands the map to the "algo_callback" script handler of every running application.
    std::function<void(MapData& data)> dispatch_algo_data;
    // Makes sure the current application has its face data handler.
    std::function<void()> prepare_face_data_handler;
};

class AlgoDataCache {
public:
    // Made on first use.
    static AlgoDataCache* get_instance();
    // Clears and deletes the cache; the next get_instance makes a new one. Callers make sure no
    // other thread still uses the old instance.
    static void destroy_instance();
    // The per-frame delivery made at the start of every frame; nothing when there is no cache.
    static void deliver_to_instance();

    // Mode 1 registers in the first map, any other mode in the second. Always true.
    bool add_algo_types(const std::vector<int>& types, int mode);
    void remove_algo_types(const std::vector<int>& types);
    // Stores a copy of a record of a registered type (face records go to the landmark store).
    bool set_algo_handle(const AlgoHandle* handle);
    void clear();
    // Delivers the newest unconsumed copy of every registered type to the scripts.
    void on_algo_data_ready();

    void set_consumer(AlgoDataConsumer consumer);

    AlgoDataCache(const AlgoDataCache&) = delete;
    AlgoDataCache& operator=(const AlgoDataCache&) = delete;

private:
    using TypeMap = std::map<int, std::unique_ptr<AlgoDataRing>>;

    AlgoDataCache() = default;
    ~AlgoDataCache();

    AlgoDataRing* _find_ring_locked(int type);
    void _store_face_locked(const AlgoHandle& handle);
    void _deliver_locked(int type, AlgoDataRing& ring);
    static void _release_ring(int type, std::unique_ptr<AlgoDataRing> ring);

    static std::atomic<AlgoDataCache*> _s_instance;
    // Guards making and destroying the instance and every per-frame delivery, so a frame never
    // delivers into a cache being destroyed.
    static std::mutex _s_instance_mutex;

    std::mutex _mutex;
    TypeMap _first_types;
    TypeMap _second_types;
    AlgoDataConsumer _consumer;
};

}  // namespace ae
