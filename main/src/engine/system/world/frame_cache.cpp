/*
 * Caches numbered frame textures, decoding each one on the IO context and registering it as a
 * shared texture under a name built from a configured prefix, the frame number and an extension.
 * Frame states live in a map inside a Shared block held through shared_ptr. A decode job that
 * outlives the cache therefore keeps that block alive and finds alive cleared. A frame moves from
 * queued to decoding to ready; clear turns a decoding frame into cancelled, and its job then drops
 * the entry and unregisters the texture. A process-wide PrefetchStats counts the entries held and
 * refuses new requests above a limit that update_prefetch_limit tunes from the hit ratio.
 */
#include "engine/system/world/frame_cache.h"

#include "engine/context/context_dispatcher.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/rendering/resource-manager/texture_files.h"
#include "engine/resource/hashed_name.h"

namespace ae {

struct FrameCache::Shared {
    explicit Shared(Loader loader) : loader(std::move(loader)) {}

    // Under the mutex.
    bool remove(uint16_t n) {
        // Absent frames return false, so the shared count is lowered only for an entry that was
        // really held.
        if (entries.erase(n) == 0) return false;
        count_out();
        return true;
    }
    static void count_out() {
        // Never below 0: the statistics may have been reset while frames were in flight.
        std::atomic<int32_t>& in_flight = stats().in_flight;
        // Compare-and-swap loop: lowers the count by one only while it is positive. Example: if
        // reset_prefetch_stats sets it to 0 while 3 frames are held, their later removals leave it
        // at 0.
        int32_t current = in_flight.load();
        while (current > 0 && !in_flight.compare_exchange_weak(current, current - 1)) {
        }
    }

    const Loader loader;
    mutable std::mutex mutex;
    std::map<uint16_t, int32_t> entries;
    std::string name;
    std::string extension;
    // Cleared when the cache is destroyed: jobs then touch nothing but their own texture.
    bool alive = true;
};

namespace {

void unregister(const std::string& name) {
    if (NyxaResourceSystem* resources = NyxaResourceSystem::get_instance()) {
        resources->remove_shared_texture({name.c_str()}, HashedName(name.c_str()));
    }
}

}  // namespace

FrameCache::FrameCache() : FrameCache(load_texture_file) {}

FrameCache::FrameCache(Loader loader) : _shared(std::make_shared<Shared>(std::move(loader))) {}

// Under the lock: unregisters the textures of ready frames, counts out every entry and marks the
// block dead. Jobs still queued or decoding then return without touching the map.
FrameCache::~FrameCache() {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    for (const auto& [n, state] : _shared->entries) {
        if (state == k_ready) unregister(_shared->name + std::to_string(n) + _shared->extension);
        Shared::count_out();
    }
    _shared->entries.clear();
    _shared->alive = false;
}

PrefetchStats& FrameCache::stats() {
    static PrefetchStats stats;
    return stats;
}

std::string FrameCache::normalize_extension(const std::string& extension) {
    // "png" becomes ".png", while ".png", or any text that already contains a dot, is kept as
    // given.
    return extension.find('.') == std::string::npos ? "." + extension : extension;
}

void FrameCache::configure(const std::string& name, const std::string& extension) {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    _shared->name = name;
    _shared->extension = normalize_extension(extension);
}

std::string FrameCache::texture_name(int n) const {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    return _shared->name + std::to_string(n) + _shared->extension;
}

void FrameCache::set_frame_async(uint16_t n) {
    // No new request is made while the held count has reached the limit, or when the frame already
    // has an entry in any state.
    if (stats().in_flight.load() >= stats().limit) return;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(_shared->mutex);
        if (_shared->entries.count(n)) return;
        _shared->entries.emplace(n, k_queued);
        stats().in_flight.fetch_add(1);
        // The name is built under the lock and copied into the job together with the shared_ptr,
        // so a later configure does not change what this job loads.
        name = _shared->name + std::to_string(n) + _shared->extension;
    }
    std::shared_ptr<Shared> shared = _shared;
    ContextDispatcher::get_instance()->run_async([shared, n, name] { decode(shared, n, name); },
                                                 Block<void()>([] {}), CONTEXT_IO, false);
}

void FrameCache::decode(const std::shared_ptr<Shared>& shared, uint16_t n, const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->alive) return;
        auto found = shared->entries.find(n);
        // Dropped (or swept) before it ran: nothing to decode.
        if (found == shared->entries.end()) return;
        // An entry whose state was changed away from queued before the job ran is removed and not
        // decoded.
        if (found->second != k_queued) {
            shared->remove(n);
            return;
        }
        found->second = k_decoding;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    // Decoding runs outside the lock, so the other calls are not held up while the file loads.
    const gfx::TextureHandle handle =
        shared->loader(ResourceManager::get_instance()->get_resource_path(name), width, height);
    bool registered = false;
    // An invalid handle is neither registered nor destroyed; with no resource system, a valid
    // handle is destroyed here.
    if (gfx::is_valid(handle)) {
        NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
        if (resources) {
            // A refused registration destroys the texture itself.
            registered = resources->add_shared_texture(HashedName(name.c_str()), handle, width, height);
        } else {
            gfx::destroy(handle);
        }
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    auto found = shared->entries.find(n);
    // The map is checked again after the decode, because the cache may have been destroyed,
    // cleared or erased in the meantime.
    if (!shared->alive || found == shared->entries.end() || found->second == k_cancelled) {
        // Nobody will take this frame: a cancelled entry goes, and the texture is not left behind.
        if (shared->alive && found != shared->entries.end()) shared->remove(n);
        if (registered) unregister(name);
        return;
    }
    found->second = k_ready;
}

bool FrameCache::contains(uint16_t n) const {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    return _shared->entries.count(n) != 0;
}

// Only a new entry is counted; an existing entry keeps its state and the count is unchanged.
void FrameCache::insert(uint16_t n, int32_t state) {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    if (_shared->entries.emplace(n, state).second) stats().in_flight.fetch_add(1);
}

// Returns false and leaves state unchanged for a frame with no entry.
bool FrameCache::get_state(uint16_t n, int32_t& state) const {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    auto found = _shared->entries.find(n);
    if (found == _shared->entries.end()) return false;
    state = found->second;
    return true;
}

bool FrameCache::state_is(uint16_t n, int32_t state) const {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    auto found = _shared->entries.find(n);
    return found != _shared->entries.end() && found->second == state;
}

void FrameCache::set_state(uint16_t n, int32_t state) {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    auto found = _shared->entries.find(n);
    if (found != _shared->entries.end()) found->second = state;
}

void FrameCache::erase(uint16_t n) {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    _shared->remove(n);
}

// A decoding frame stays in the map as cancelled so that its job can remove it. Ready frames are
// unregistered, and every other entry is erased and counted out, so queued jobs later find
// nothing.
void FrameCache::clear() {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    for (auto it = _shared->entries.begin(); it != _shared->entries.end();) {
        const uint16_t n = it->first;
        switch (it->second) {
            case k_decoding:
                it->second = k_cancelled;
                ++it;
                continue;
            case k_ready:
                unregister(_shared->name + std::to_string(n) + _shared->extension);
                break;
            default:
                break;
        }
        it = _shared->entries.erase(it);
        Shared::count_out();
    }
}

size_t FrameCache::size() const {
    std::lock_guard<std::mutex> lock(_shared->mutex);
    return _shared->entries.size();
}

void FrameCache::update_prefetch_limit() {
    PrefetchStats& s = stats();
    // The first ten calls while prefetch is active only count (frame_counter 0 to 9), so the limit
    // is judged on every eleventh call. While prefetch is inactive, the counter just keeps rising.
    if (!s.prefetch_active || s.frame_counter <= 9) {
        ++s.frame_counter;
        return;
    }
    // With no hits or misses recorded, the counter is not reset, so the next call tries again.
    if (s.hits + s.misses == 0) return;
    const float ratio = float(s.hits) / float(s.hits + s.misses);
    // Only a ratio above 0.9999 raises the limit; 9999 hits and 1 miss give exactly 0.9999 and
    // lower it, within k_min_limit and k_max_limit.
    if (ratio > 0.9999f) {
        if (s.limit < k_max_limit) ++s.limit;
    } else if (s.limit > k_min_limit) {
        --s.limit;
    }
    s.frame_counter = 0;
    s.hits = 0;
    s.misses = 0;
}

void FrameCache::reset_prefetch_stats() {
    PrefetchStats& s = stats();
    s.prefetch_active = false;
    // The held count goes to 0 even when caches still hold frames; count_out keeps it from falling
    // below 0 when they are removed later.
    s.in_flight = 0;
    s.limit = 1;
    s.frame_counter = 0;
    s.hits = 0;
    s.misses = 0;
}

}  // namespace ae
