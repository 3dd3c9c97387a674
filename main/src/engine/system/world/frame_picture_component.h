// Plays an image sequence on its entity: numbered image files (fire0.png, fire1.png, ...) or the
// frames of one ".seq" container, shown one after another as the colour texture of the entity's
// mesh material, at a frame rate or a fixed number of calls per frame, for a number of repeats or
// for ever. Frames are loaded when due or, with pre-load, decoded one frame ahead on the IO thread
// by the frame cache. An entity made as an image-sequence node (node kind 2) instead has its own
// direct-GL texture replaced in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/assets/asset.h"
#include "engine/rendering/resource-manager/gpu_texture.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/frame_cache.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class FrameRendererParam;

class FramePictureComponent : public Component<cproto::FramePictureComponentData> {
public:
    enum PlayState : int32_t { k_playing = 0, k_paused = 1, k_stopped = 2 };
    // Frame numbers are the cache's 16-bit keys.
    static constexpr int32_t k_max_frame_number = 0xFFFF;
    // One call of `advance` covers at most this many milliseconds; more is refused with a log line.
    static constexpr float k_max_step_ms = 3600000.0f;

    using Component::Component;
    ~FramePictureComponent() override;

    void release() override;
    void apply_data() override;
    void write_back() override;
    void update(float rate) override;
    void render(float) override {}
    void pause() override;
    void resume() override;
    void reset() override;

    // Takes the parameters that are present ("start_number" and "end_number" from 0 to
    // k_max_frame_number) and, when `path` has a dot, the frame name and extension from it; then
    // starts playing from the start frame, which is shown at once. No parameters: nothing.
    void configure(const FrameRendererParam* params, const std::string& path);
    void play() { state = k_playing; }
    bool is_finished() const { return repeat_count > 0 && repeats_done >= repeat_count; }
    // `dt` in milliseconds, from 0 to k_max_step_ms.
    void advance(float dt);
    // Pauses on frame n and shows it; outside start..end nothing happens.
    void jump_to_frame(int32_t n);

    // frame name + n + extension, with "_" between name and n for ".seq" containers.
    std::string frame_name(int32_t n) const;

    bool timing_by_rate = true;
    std::string name;
    std::string extension;
    int32_t start_number = 0;
    int32_t end_number = 0;
    int32_t buffer_volume = 10;
    int32_t fps = 30;
    int32_t interval = 0;
    int32_t pre_load = 0;
    int32_t state = k_stopped;
    int32_t repeat_count = 0;
    int32_t repeats_done = 0;
    bool ready = false;
    float elapsed = 0.0f;
    float frame_duration = 1000.0f / 30.0f;
    int32_t current_frame = 0;
    int32_t last_shown = 0;
    int32_t interval_counter = 0;
    bool final_frame_shown = false;
    bool cache_in_use = false;

    FrameCache& get_cache() { return _cache; }

private:
    bool is_seq() const { return extension == ".seq"; }
    void show_frame(int32_t current, int32_t previous);
    void show_seq_frame(const std::string& current, const std::string& previous);
    void show_loaded_frame(const std::string& current, const std::string& previous);
    void show_cached_frame(int32_t current, const std::string& previous);
    void release_frame(int32_t n);
    void set_color_texture(const GpuTextureRef& texture);

    std::unique_ptr<Asset> _sequence;
    FrameCache _cache;
};

}  // namespace ae
