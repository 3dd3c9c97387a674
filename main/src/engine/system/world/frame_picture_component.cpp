/*
 * Implements the frame picture component: `configure` takes the player parameters and splits the
 * path into frame name and extension, and `advance` moves `current_frame` by elapsed time or by a
 * count of calls, wraps or stops it at the end of a pass and, with pre-load on, asks the frame
 * cache to decode the coming frame. `show_frame` puts a frame on screen in one of four ways:
 * replacing an image-sequence node's own texture, reading raw pixels of a ".seq" frame, loading by
 * name, or taking a ready texture from the cache. `last_shown`, `current_frame` and `elapsed`
 * carry playback between calls, and the cache's hit and miss counts feed the process-wide prefetch
 * limit.
 */
#include "engine/system/world/frame_picture_component.h"

#include <cmath>

#include "engine/log/log.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/resource/hashed_name.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/system/world/mesh_render_component.h"

namespace ae {

namespace {

// The sampler uniform that both `show_frame` (to remove the old texture) and `set_color_texture`
// (to set the new one) use, so the texture taken off is the one put on.
constexpr const char* k_color_sampler = "s_texColor";
// Clamped in U and V.
constexpr uint32_t k_frame_sampler_flags = 10;
// Entities of this node kind get their own direct-GL texture image replaced, and their mesh
// material is left alone.
constexpr int k_image_sequence_node = 2;

// Null when the entity has no mesh render component; every caller checks before use.
MeshRenderComponent* mesh_of(const Entity& entity) {
    return static_cast<MeshRenderComponent*>(entity.find_component(COMPONENT_MESH_RENDER));
}

// Shared-table removal is for frames the cache registered there by name; the plain texture table
// is emptied in every case. Without a resource system nothing happens.
void remove_from_tables(NyxaResourceSystem* resources, const std::string& name, bool shared) {
    if (!resources) return;
    const HashedName key(name.c_str());
    if (shared) resources->remove_shared_texture({name.c_str()}, key);
    resources->remove_texture({name.c_str()}, key);
}

// Frame numbers must fit the cache's 16-bit keys (0 to 65535); every uint16_t cast below is made
// only after this check.
bool frame_number_in_range(int32_t n) { return n >= 0 && n <= FramePictureComponent::k_max_frame_number; }

}  // namespace

FramePictureComponent::~FramePictureComponent() = default;

// Frees only the asset reused by `show_seq_frame`; the next ".seq" frame creates a new one.
void FramePictureComponent::release() { _sequence.reset(); }

// Copies the stored record into the members; playback state and timing are left to `configure` and
// `reset`.
void FramePictureComponent::apply_data() {
    const auto data = get_data().asReader();
    name = data.getFrameName();
    extension = data.getExtendName();
    start_number = data.getStartNumber();
    end_number = data.getEndNumber();
    buffer_volume = int32_t(data.getBufferVolume());
}

void FramePictureComponent::write_back() {
    auto data = get_data();
    // An empty name stays an absent field, so a record saves as it was loaded.
    if (!name.empty() || data.hasFrameName()) data.setFrameName(name);
    if (!extension.empty() || data.hasExtendName()) data.setExtendName(extension);
    data.setStartNumber(start_number);
    data.setEndNumber(end_number);
    data.setBufferVolume(uint32_t(buffer_volume));
}

void FramePictureComponent::update(float) {
    // The mesh stays hidden until the sequence is configured.
    if (MeshRenderComponent* mesh = mesh_of(*get_entity())) mesh->enabled = ready;
}

// Only a playing component changes: one that has finished all its repeats becomes stopped instead
// of paused, so `resume` cannot restart it.
void FramePictureComponent::pause() {
    if (state != k_playing) return;
    state = is_finished() ? k_stopped : k_paused;
}

void FramePictureComponent::resume() {
    if (state == k_paused) state = k_playing;
}

// `last_shown` = -1 makes the next `advance` show the start frame even if that frame is already on
// screen. Example: fps 25 gives 40 ms per frame; fps below 1 falls back to 33.3 ms, so there is
// never a division by zero. Clearing the cache drops any frame prefetched for the old position.
void FramePictureComponent::reset() {
    ready = false;
    final_frame_shown = false;
    last_shown = -1;
    interval_counter = 0;
    repeats_done = 0;
    state = k_paused;
    current_frame = start_number;
    elapsed = 0.0f;
    frame_duration = fps >= 1 ? 1000.0f / float(fps) : 33.3f;
    _cache.clear();
}

// Without parameters nothing changes, not even the path.
void FramePictureComponent::configure(const FrameRendererParam* params, const std::string& path) {
    if (!params) return;
    int32_t value = 0;
    if (params->get("repeat_count", value)) repeat_count = value;
    // An out-of-range start or end number is logged and the previous value kept.
    for (auto [key, target] : {std::pair<const char*, int32_t*>{"start_number", &start_number},
                               std::pair<const char*, int32_t*>{"end_number", &end_number}}) {
        if (!params->get(key, value)) continue;
        if (frame_number_in_range(value)) {
            *target = value;
        } else {
            print_log(LEVEL_ERROR, MODULE_DEFAULT, "image sequence %s %d refused: frames are numbered 0 to %d", key,
                      value, k_max_frame_number);
        }
    }
    if (params->get("buffer_volume", value)) buffer_volume = value;
    if (params->get("pre_load", value)) pre_load = value;
    if (params->get("frame_interval", value)) {
        interval = value;
        timing_by_rate = false;
    }
    // When both "frame_interval" and "fps" are given, "fps" is read last and timing by rate wins.
    if (params->get("fps", value)) {
        fps = value;
        timing_by_rate = true;
    }
    // Split at the last dot: "anims/fire.png" gives name "anims/fire" and extension ".png". A path
    // without a dot keeps the earlier name, extension and cache setup.
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
        name = path.substr(0, dot);
        extension = path.substr(dot);
        _cache.configure(name, extension);
    }
    // `reset` pauses and clears `ready`, so `resume` and `ready = true` must follow it for
    // `advance(0)` to pass its first check and show the start frame at once.
    reset();
    resume();
    ready = true;
    advance(0.0f);
}

// Example: name "fire", extension ".png", n 7 gives "fire7.png"; with extension ".seq" it gives
// "fire_7.seq".
std::string FramePictureComponent::frame_name(int32_t n) const {
    return name + (is_seq() ? "_" : "") + std::to_string(n) + extension;
}

void FramePictureComponent::advance(float dt) {
    if (state != k_playing || !ready || is_finished()) return;
    // Written as a negated range test so a NaN step fails it too, since every comparison with NaN
    // is false.
    if (!(dt >= 0.0f && dt <= k_max_step_ms)) {
        print_log(LEVEL_ERROR, MODULE_DEFAULT, "image sequence step of %f ms refused: from 0 to %f", double(dt),
                  double(k_max_step_ms));
        return;
    }
    // The frame due now is shown before the next one is computed, and only when it differs from
    // the one on screen.
    if (current_frame >= start_number && current_frame <= end_number && current_frame != last_shown) {
        show_frame(current_frame, last_shown);
        last_shown = current_frame;
    }
    // Example: start 0, 40 ms per frame, elapsed 130 ms gives frame 3.
    if (timing_by_rate) {
        elapsed += dt;
        // Within a pass elapsed stays below the sequence's length plus one step, so this fits.
        current_frame = start_number + int32_t(std::floor(elapsed / frame_duration));
    } else if (interval_counter >= interval) {
        ++current_frame;
        interval_counter = 0;
    } else {
        ++interval_counter;
    }
    if (current_frame > end_number) {
        // On the last pass, an end frame skipped by a large step (for example from 7 straight to
        // 12 with end 9) is forced on screen once before the pass counts as done.
        if (repeat_count - 1 == repeats_done && last_shown != end_number && !final_frame_shown) {
            // The end frame is always shown once before the sequence stops.
            current_frame = end_number;
            final_frame_shown = true;
        } else if (repeat_count <= 0 || repeats_done < repeat_count) {
            current_frame = start_number;
            elapsed = 0.0f;
            ++repeats_done;
            // After the last pass the frame on screen is released and no prefetch is queued;
            // `is_finished` then stops every later `advance` at its first check.
            if (repeat_count > 0 && repeats_done == repeat_count) {
                release_frame(last_shown);
                return;
            }
        }
    }
    // Only the frame that the next call will show is prefetched, so at most one new decode is
    // requested per call.
    if (pre_load >= 1 && current_frame != last_shown && frame_number_in_range(current_frame)) {
        _cache.set_frame_async(uint16_t(current_frame));
    }
}

// Setting `elapsed` to the frame's start time keeps rate timing on n after a resume. Example:
// start 10, n 14, 40 ms per frame gives 160 ms, and floor(160 / 40) = 4 leads back to frame 14.
void FramePictureComponent::jump_to_frame(int32_t n) {
    if (n < start_number || n > end_number) return;
    state = k_paused;
    elapsed = frame_duration * float(n - start_number);
    current_frame = n;
    show_frame(n, last_shown);
    last_shown = n;
}

void FramePictureComponent::show_frame(int32_t current, int32_t previous) {
    Entity& entity = *get_entity();
    const std::string current_name = frame_name(current);
    // The texture is found by "<entity name>_image_sequence_texture" and only its image is
    // swapped, using the frame's resolved path.
    if (entity.get_node_kind() == k_image_sequence_node) {
        ResourceManager* manager = ResourceManager::get_instance();
        std::shared_ptr<Texture> texture =
            manager->get_resource<Texture>(entity.get_name() + "_image_sequence_texture", TEXTURE_EMPTY);
        if (texture) texture->replace_image(manager->get_resource_path(current_name));
        return;
    }
    MeshRenderComponent* mesh = mesh_of(entity);
    if (!mesh) return;
    // Taken off first, so a frame that fails to load leaves the material with no colour texture
    // rather than the previous frame.
    if (mesh->material) mesh->material->remove_texture(k_color_sampler);
    const std::string previous_name = frame_name(previous);
    // ".seq" frames take precedence; otherwise pre_load decides between loading on demand and
    // using the cache.
    if (is_seq()) {
        show_seq_frame(current_name, previous_name);
    } else if (pre_load < 1) {
        show_loaded_frame(current_name, previous_name);
    } else {
        show_cached_frame(current, previous_name);
    }
}

// One asset object is reused; only its path changes from frame to frame.
void FramePictureComponent::show_seq_frame(const std::string& current, const std::string& previous) {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    // Every frame is a texture of its own: the one before goes, so a long sequence keeps one.
    remove_from_tables(resources, previous, false);
    const std::string path = ResourceManager::get_instance()->get_resource_path(current);
    if (!_sequence) {
        _sequence = std::make_unique<Asset>(path, 0);
    } else {
        _sequence->set_path(path);
    }
    _sequence->read(true);
    if (!resources || !_sequence->is_loaded()) return;
    const int width = _sequence->get_width();
    const int height = _sequence->get_height();
    // At least 4 bytes per pixel are required: 64 × 32 needs 8192 bytes. A frame that is smaller
    // or has no size is logged and nothing is shown.
    if (width <= 0 || height <= 0 || size_t(_sequence->get_size()) < size_t(width) * size_t(height) * 4) {
        print_log(LEVEL_ERROR, MODULE_DEFAULT, "image sequence frame %s: %d bytes for %d x %d pixels", current.c_str(),
                  int(_sequence->get_size()), width, height);
        return;
    }
    set_color_texture(resources->create_texture_from_pixels(
        {current.c_str()}, HashedName(current.c_str()), reinterpret_cast<const uint8_t*>(_sequence->get_data()),
        uint16_t(width), uint16_t(height), k_frame_sampler_flags));
}

// Coming from cache mode, the cache's frames are dropped once, and the flag stops this from
// repeating on every frame.
void FramePictureComponent::show_loaded_frame(const std::string& current, const std::string& previous) {
    if (cache_in_use) {
        _cache.clear();
        cache_in_use = false;
    }
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    if (!resources) return;
    GpuTextureRef texture = resources->load_texture({current.c_str()}, HashedName(current.c_str()), k_frame_sampler_flags);
    if (is_live(texture)) set_color_texture(texture);
    // Earlier passes keep every frame, so the next loops find them loaded.
    if (repeat_count > 0 && repeat_count == repeats_done + 1) remove_from_tables(resources, previous, false);
}

void FramePictureComponent::show_cached_frame(int32_t current, const std::string& previous) {
    cache_in_use = true;
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    // The previous frame is removed from the shared table too, because the cache registered it
    // there.
    remove_from_tables(resources, previous, true);
    PrefetchStats& stats = FrameCache::stats();
    // Marks prefetching active so `update_prefetch_limit` starts counting frames.
    stats.prefetch_active = true;
    GpuTextureRef texture;
    int32_t cached = 0;
    // A held frame counts as a hit when it is ready and as a miss when it is still queued or
    // decoding; a frame that is not held counts as neither. The ready entry is erased before
    // `clear`, which would otherwise drop its texture along with it.
    if (frame_number_in_range(current) && _cache.get_state(uint16_t(current), cached)) {
        if (cached == FrameCache::k_ready) {
            const std::string current_name = frame_name(current);
            if (resources) texture = resources->find_shared_texture(HashedName(current_name.c_str()));
            _cache.erase(uint16_t(current));
            ++stats.hits;
        } else {
            ++stats.misses;
        }
    }
    // Every other frame goes: queued ones are dropped and decoding ones cancelled, so prefetches
    // run only one frame ahead.
    _cache.clear();
    // A miss, or a ready frame missing from the shared table, falls back to loading the frame by
    // name on this thread.
    if (!is_live(texture) && resources) {
        const std::string current_name = frame_name(current);
        texture = resources->load_texture({current_name.c_str()}, HashedName(current_name.c_str()),
                                          k_frame_sampler_flags);
    }
    if (is_live(texture)) set_color_texture(texture);
}

// Used after the last pass: drops the cache and removes the last frame's texture from both tables.
void FramePictureComponent::release_frame(int32_t n) {
    _cache.clear();
    remove_from_tables(NyxaResourceSystem::get_instance(), frame_name(n), true);
}

// A dead texture, a missing mesh or a missing material leaves the material as it is.
void FramePictureComponent::set_color_texture(const GpuTextureRef& texture) {
    MeshRenderComponent* mesh = mesh_of(*get_entity());
    if (mesh && mesh->material && is_live(texture)) mesh->material->set_texture(texture, k_color_sampler);
}

}  // namespace ae
