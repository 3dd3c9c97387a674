// A pool of one GL object kind, keyed by size and attributes, so that a steady stream of frames
// of one size makes no new GL object after the first frames. No size limit and no eviction: a pool
// shrinks only when purged.
#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/gl_objects/cacheable.h"

namespace ae {

// T provides `static T* create(int width, int height, Cacheable::Attributes*)` returning an
// object with count 1; A is T's attribute record.
template <typename T, typename A>
class ObjectCacher {
public:
    ObjectCacher() = default;
    virtual ~ObjectCacher() { purge_cache(); }

    ObjectCacher(const ObjectCacher&) = delete;
    ObjectCacher& operator=(const ObjectCacher&) = delete;

    // An object of that size and those attributes with count 1, owned by the caller. The most
    // recently returned object of a key is handed out first.
    T* fetch_object(int width, int height, A* attributes) {
        const PoolKey key = Cacheable::pool_key(width, height, *attributes);
        T* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            auto entry = _entries.find(key);
            if (entry == _entries.end() || entry->second.empty()) {
                object = T::create(width, height, attributes);
            } else {
                object = entry->second.back();
                entry->second.pop_back();
            }
        }
        if (object) object->reset_refence_count();
        return object;
    }

    // Files an object whose count reached 0; a non-cacheable object is deleted instead.
    bool return_object(T* object) {
        if (!object) return false;
        if (!object->need_be_cached()) {
            delete object;
            return false;
        }
        const PoolKey key = Cacheable::pool_key(object->_width, object->_height, *object->get_attributes());
        std::lock_guard<std::mutex> lock(_mutex);
        _entries[key].push_back(object);
        return true;
    }

    // Deletes every pooled object; the caller's thread must have a GL context sharing the pool's.
    bool purge_cache() {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& entry : _entries) {
            for (T* object : entry.second) delete object;
        }
        _entries.clear();
        return true;
    }

    // How many objects the pool holds for that size and attributes.
    int pooled_count(int width, int height, A* attributes) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto entry = _entries.find(Cacheable::pool_key(width, height, *attributes));
        return entry == _entries.end() ? 0 : static_cast<int>(entry->second.size());
    }

    size_t size() {
        std::lock_guard<std::mutex> lock(_mutex);
        size_t total = 0;
        for (const auto& entry : _entries) total += entry.second.size();
        return total;
    }

private:
    std::mutex _mutex;
    // Per key, the pooled objects in the order they came back; the last one is fetched first.
    // Emptied lists stay, so a steady key allocates nothing after its first frames.
    std::unordered_map<PoolKey, std::vector<T*>, PoolKey::Hash> _entries;
};

}  // namespace ae
