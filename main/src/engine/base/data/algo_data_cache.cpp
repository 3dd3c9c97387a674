/*
 * Keeps, per registered algorithm type, a ring of copied handles, while face results go to the
 * LandMark store instead. set_algo_handle fills the rings; each frame signal reaches
 * on_algo_data_ready through the static callback, which turns each ring's newest unconsumed entry
 * into MapData for the consumer. One instance is made lazily and destroyed at exit.
 * _s_instance_mutex guards the instance pointer and is taken before _mutex, which guards the type
 * maps and the consumer.
 */
#include "engine/base/data/algo_data_cache.h"

#include <cstdlib>

#include "engine/base/data/ar_data_handler.h"
#include "engine/base/data/landmark.h"
#include "engine/base/data/vtar_handle_copy_helper.h"
#include "engine/filter_framework/filter_manager.h"

namespace ae {

namespace {

// The frame pipeline's hook into the cache. It reaches the cache only through the guarded static
// delivery, and it is never freed: a render thread that picked up the pointer just before the
// cache unregistered it may still call it, and then finds no cache instead of a freed one.
class AlgoDataReadyCallBack final : public OnAlgoCacheDataReadyCallback {
public:
    void on_algo_cache_data_ready() override { AlgoDataCache::deliver_to_instance(); }
};

OnAlgoCacheDataReadyCallback* ready_callback() {
    static OnAlgoCacheDataReadyCallback* const callback = new AlgoDataReadyCallBack();
    return callback;
}

// Does nothing when FilterManager::get_instance returns null.
void set_frame_callback(OnAlgoCacheDataReadyCallback* callback) {
    if (FilterManager* manager = FilterManager::get_instance()) manager->set_algo_data_ready_callback(callback);
}

}  // namespace

std::atomic<AlgoDataCache*> AlgoDataCache::_s_instance{nullptr};
std::mutex AlgoDataCache::_s_instance_mutex;

AlgoDataCache* AlgoDataCache::get_instance() {
    // Fast path: the acquire load pairs with the release store below, so a caller that sees the
    // pointer sees a constructed cache.
    AlgoDataCache* instance = _s_instance.load(std::memory_order_acquire);
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(_s_instance_mutex);
    // Re-checked under the lock so two first callers cannot both construct.
    instance = _s_instance.load(std::memory_order_relaxed);
    if (!instance) {
        instance = new AlgoDataCache();
        _s_instance.store(instance, std::memory_order_release);
        set_frame_callback(ready_callback());
        // The static registers destroy_instance with atexit once, even if the instance is later
        // destroyed and made again.
        static const bool registered = (std::atexit(&AlgoDataCache::destroy_instance), true);
        (void)registered;
    }
    return instance;
}

void AlgoDataCache::destroy_instance() {
    std::lock_guard<std::mutex> lock(_s_instance_mutex);
    // Cleared and deleted under the mutex deliver_to_instance takes, so a delivery runs wholly
    // before the delete or finds null.
    AlgoDataCache* instance = _s_instance.exchange(nullptr);
    if (!instance) return;
    set_frame_callback(nullptr);
    delete instance;
}

void AlgoDataCache::deliver_to_instance() {
    std::lock_guard<std::mutex> lock(_s_instance_mutex);
    if (AlgoDataCache* instance = _s_instance.load()) instance->on_algo_data_ready();
}

AlgoDataCache::~AlgoDataCache() { clear(); }

bool AlgoDataCache::add_algo_types(const std::vector<int>& types, int mode) {
    // Mode 1 selects the first map, any other mode the second; a type already in the chosen map
    // keeps its ring.
    TypeMap& chosen = mode == 1 ? _first_types : _second_types;
    for (int type : types) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!chosen.count(type)) chosen.emplace(type, std::make_unique<AlgoDataRing>());
    }
    return true;
}

void AlgoDataCache::remove_algo_types(const std::vector<int>& types) {
    for (int type : types) {
        std::unique_ptr<AlgoDataRing> ring;
        std::lock_guard<std::mutex> lock(_mutex);
        // The first map is searched before the second, and only the first ring found is removed.
        for (TypeMap* map : {&_first_types, &_second_types}) {
            auto it = map->find(type);
            if (it == map->end()) continue;
            ring = std::move(it->second);
            map->erase(it);
            break;
        }
        if (ring) _release_ring(type, std::move(ring));
    }
}

AlgoDataRing* AlgoDataCache::_find_ring_locked(int type) {
    for (TypeMap* map : {&_first_types, &_second_types}) {
        auto it = map->find(type);
        if (it != map->end()) return it->second.get();
    }
    return nullptr;
}

bool AlgoDataCache::set_algo_handle(const AlgoHandle* handle) {
    // A null handle returns false before the lock is taken.
    if (reinterpret_cast<intptr_t>(handle) <= 0) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    AlgoDataRing* ring = _find_ring_locked(handle->type);
    if (!ring) return false;
    // Advances even for faces, which store nothing here. Example: from -1 the first handle fills
    // slot 0; after slot kEntries - 1 the next wraps to 0, overwriting the oldest.
    ring->index = (ring->index + 1) % AlgoDataRing::kEntries;
    if (handle->type == kAlgoTypeFace) {
        _store_face_locked(*handle);
        return true;
    }
    AlgoHandle* copy = copy_handle_data(handle);
    std::unique_ptr<AlgoDataEntry>& entry = ring->entries[ring->index];
    if (!entry) entry = std::make_unique<AlgoDataEntry>();
    // The slot's previous copy is released first, and consumed is reset so the next frame signal
    // delivers the new one.
    release_handle_copy(entry->copy);
    entry->copy = copy;
    entry->consumed = false;
    return true;
}

void AlgoDataCache::_store_face_locked(const AlgoHandle& handle) {
    LandMark* store = LandMark::get_instance();
    if (!handle.face_result) {
        store->set_face_data(nullptr, 0, 0, 0, 0);
        return;
    }
    if (_consumer.prepare_face_data_handler) _consumer.prepare_face_data_handler();
    const float width = static_cast<float>(handle.width);
    const float height = static_cast<float>(handle.height);
    store->set_frame_size(&width, &height);
    store->set_face_data(handle.face_result, 0, 0, 0, handle.time_stamp);
}

void AlgoDataCache::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (TypeMap* map : {&_first_types, &_second_types}) {
        for (auto& [type, ring] : *map) _release_ring(type, std::move(ring));
        map->clear();
    }
}

void AlgoDataCache::_release_ring(int type, std::unique_ptr<AlgoDataRing> ring) {
    if (type == kAlgoTypeFace) LandMark::get_instance()->set_face_data(nullptr, 0, 0, 0, 0);
    // Slots never filled are null and skipped; the ring is freed when the parameter leaves scope.
    for (auto& entry : ring->entries) {
        if (entry) release_handle_copy(entry->copy);
    }
}

void AlgoDataCache::on_algo_data_ready() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (TypeMap* map : {&_first_types, &_second_types}) {
        for (auto& [type, ring] : *map) {
            // Index -1 means no handle has reached the ring, since set_algo_handle always leaves
            // it in 0 ... kEntries - 1.
            if (ring->index != -1) _deliver_locked(type, *ring);
        }
    }
}

void AlgoDataCache::_deliver_locked(int type, AlgoDataRing& ring) {
    // Data that cannot be delivered now stays unconsumed for a later frame.
    if (!_consumer.ready || !_consumer.ready() || !_consumer.dispatch_algo_data) return;
    // Only the newest slot is read, so older unconsumed entries are passed over once newer data
    // arrives.
    AlgoDataEntry* entry = ring.entries[ring.index].get();
    if (type == kAlgoTypeFace || !entry || entry->consumed) return;
    MapData data = ARDataHandler::algo_handle_to_map_data(entry->copy);
    // The consumer runs with _mutex held, so it must not call cache methods that take that mutex.
    _consumer.dispatch_algo_data(data);
    entry->consumed = true;
}

void AlgoDataCache::set_consumer(AlgoDataConsumer consumer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _consumer = std::move(consumer);
}

}  // namespace ae
