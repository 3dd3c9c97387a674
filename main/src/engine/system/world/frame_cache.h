// Prefetches the frames of an image sequence for the frame picture component: the next frame's
// file is decoded into a texture on the IO thread while the current one is on screen, and
// registered in the resource system's shared-texture table under the frame's name. Each requested
// frame moves through queued -> decoding -> ready, so the render thread can take a ready frame,
// drop those it no longer wants and cancel decodes still running. A process-wide limit on the
// frames in flight adapts between 1 and 3 to how often a wanted frame was ready.
//
// Decode jobs hold a shared token, never the cache: a cache destroyed while jobs are queued or
// decoding leaves them nothing to touch but the texture each has made itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/rendering/gfx/gfx_types.h"

namespace ae {

// Shared by every cache; all but the in-flight count belong to the render thread.
struct PrefetchStats {
    bool prefetch_active = false;
    // Entries inserted and not yet erased, over all caches; changed by the IO thread's jobs too.
    std::atomic<int32_t> in_flight{0};
    int32_t limit = 1;
    int32_t frame_counter = 0;
    int32_t hits = 0;
    int32_t misses = 0;
};

class FrameCache {
public:
    enum State : int32_t { k_cancelled = 0, k_queued = 1, k_decoding = 2, k_ready = 3 };
    static constexpr int32_t k_min_limit = 1;
    static constexpr int32_t k_max_limit = 3;

    // Decodes the file at a resolved path into a texture; the invalid handle on failure.
    using Loader = std::function<gfx::TextureHandle(const std::string& path, uint32_t& width, uint32_t& height)>;

    FrameCache();
    explicit FrameCache(Loader loader);
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // The sequence's frame name and extension; the extension gets a leading "." when it has none.
    void configure(const std::string& name, const std::string& extension);
    static std::string normalize_extension(const std::string& extension);
    // name + n + extension: the cache serves sequences of separate image files only.
    std::string texture_name(int n) const;

    // Queues the decode of frame n on the IO context, unless the limit of frames in flight is
    // reached or n is held already.
    void set_frame_async(uint16_t n);

    bool contains(uint16_t n) const;
    // Adds n with `state` (and counts it in flight) unless n is held already.
    void insert(uint16_t n, int32_t state);
    bool get_state(uint16_t n, int32_t& state) const;
    bool state_is(uint16_t n, int32_t state) const;
    void set_state(uint16_t n, int32_t state);
    // Removes n and counts it out of flight; nothing when n is not held.
    void erase(uint16_t n);
    // Drops every frame: queued and cancelled ones go, ready ones go with their textures,
    // decoding ones become cancelled and their jobs clean up.
    void clear();
    size_t size() const;

    static PrefetchStats& stats();
    // Once per frame: after ten frames with prefetching active, raises the limit when every wanted
    // frame was ready, else lowers it; always within 1..3.
    static void update_prefetch_limit();
    static void reset_prefetch_stats();

private:
    struct Shared;
    static void decode(const std::shared_ptr<Shared>& shared, uint16_t n, const std::string& name);

    std::shared_ptr<Shared> _shared;
};

}  // namespace ae
