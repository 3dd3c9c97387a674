// A pool of one GL object kind, keyed by size and attributes, so that a steady stream of frames
// of one size makes no new GL object after the first frames. No size limit and no eviction: a pool
// shrinks only when purged.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/gl_objects/cacheable.h"
#include "engine/log/str_format.h"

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
        const std::string key = Cacheable::pool_key(width, height, *attributes);
        T* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            auto count = _counts.find(key);
            if (count == _counts.end() || count->second < 1) {
                object = T::create(width, height, attributes);
            } else {
                const int last = count->second - 1;
                auto entry = _objects.find(_object_name(key, last));
                object = entry->second;
                _objects.erase(entry);
                count->second = last;
            }
        }
        object->reset_refence_count();
        return object;
    }

    // Files an object whose count reached 0; a non-cacheable object is deleted instead.
    bool return_object(T* object) {
        if (!object) return false;
        if (!object->need_be_cached()) {
            delete object;
            return false;
        }
        const std::string key = Cacheable::pool_key(object->_width, object->_height, *object->get_attributes());
        std::lock_guard<std::mutex> lock(_mutex);
        int& count = _counts[key];
        _objects[_object_name(key, count)] = object;
        ++count;
        return true;
    }

    // Deletes every pooled object; the caller's thread must have a GL context sharing the pool's.
    bool purge_cache() {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& entry : _objects) delete entry.second;
        _objects.clear();
        _counts.clear();
        return true;
    }

    // How many objects the pool holds for that size and attributes.
    int pooled_count(int width, int height, A* attributes) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto count = _counts.find(Cacheable::pool_key(width, height, *attributes));
        return count == _counts.end() ? 0 : count->second;
    }

    size_t size() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _objects.size();
    }

private:
    static std::string _object_name(const std::string& key, long index) {
        return str_format("%s-%ld", key.c_str(), index);
    }

    std::mutex _mutex;
    std::map<std::string, T*> _objects;
    std::map<std::string, int> _counts;
};

}  // namespace ae
