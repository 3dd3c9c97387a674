// The process-wide owner of the frame pipeline: one input source, the filter graph, the output
// targets and the pixel readers. The GL runtime holds the input, the outputs and the frame; the
// engine library adds filter creation, wiring by name and the readers on the same object.
#pragma once

#include <android/native_window.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/filter_framework/fill_mode.h"
#include "engine/filter_framework/rotation_mode.h"
#include "engine/filter_framework/source_type.h"

namespace ae {

class BasePixelReader;
class Filter;
class OnSnapShotFinishCallback;
class Source;
class Target;
class TextureObject;
struct WatermarkTexInfo;

// Called at the start of every frame, before the input source proceeds.
class OnAlgoCacheDataReadyCallback {
public:
    virtual ~OnAlgoCacheDataReadyCallback() = default;
    virtual void on_algo_cache_data_ready() = 0;
};

// The registry through which the engine adds its filter classes.
class onEffectFilterRegisterCallback {
public:
    virtual ~onEffectFilterRegisterCallback() = default;
};

class FilterManager {
public:
    // Null only when the allocation failed.
    static FilterManager* get_instance();

    bool create_input_source(SourceType type, RotationMode rotation, InternalTexType tex_type);
    Source* get_input_source() const { return _input_source; }
    SourceType get_source_type() const { return _source_type; }
    // Runs on the render thread (a texture source also empties its cache).
    void set_input_source_rotation(RotationMode rotation);
    void set_source_sync_property(bool on);
    bool destroy_input_source();

    // Output targets are known by the decimal text of their address; an empty id means none.
    std::string create_output_target(ANativeWindow* window, int width, int height, RotationMode rotation,
                                     FillMode fill_mode);
    std::string create_output_target(TextureObject* texture, RotationMode rotation, FillMode fill_mode);
    void set_output_target_size_by_addr(const std::string& id, int width, int height);
    void set_output_target_rotate_by_addr(const std::string& id, RotationMode rotation);
    void connect_camera_with_targets();
    bool remove_output_target_by_id(const std::string& id);
    bool release_output_targets();
    // The lowest-addressed output takes a snapshot at its next frame, if it is a window.
    void get_snap_shot_pic(OnSnapShotFinishCallback* callback);
    void set_watermark_tex(bool enable, const std::string& id, const WatermarkTexInfo* info);
    // A copy of the current outputs, for inspection.
    std::set<Target*> get_output_targets();
    Target* find_output_target(const std::string& id);

    // Set and cleared on the thread that owns the algorithm data, read by the render thread.
    void set_algo_data_ready_callback(OnAlgoCacheDataReadyCallback* callback) { _algo_data_ready_callback = callback; }
    static void set_effect_filter_register(onEffectFilterRegisterCallback* registry) {
        _effect_filter_register = registry;
    }
    static long long get_current_time();

    // One frame, run synchronously on the render thread; a negative `pts` means now.
    void render(long long pts);

    static std::string target_id(const Target* target);

protected:
    FilterManager() = default;

    // Lock order when both are held: `_output_targets_lock`, then a source's own mutex.
    static FilterManager* _instance;
    static std::mutex _instance_lock;
    static std::recursive_mutex _pipeline_lock;
    static std::mutex _output_targets_lock;
    static std::mutex _pixel_readers_lock;
    static onEffectFilterRegisterCallback* _effect_filter_register;

    bool _reset_done = false;
    std::list<BasePixelReader*> _pixel_readers;
    Source* _input_source = nullptr;
    std::set<Target*> _output_targets;
    Filter* _camera_filter = nullptr;
    Filter* _output_filter = nullptr;
    std::map<std::string, Filter*> _pipeline_filters;
    SourceType _source_type = SOURCE_TYPE_TEXTURE;
    std::atomic<OnAlgoCacheDataReadyCallback*> _algo_data_ready_callback{nullptr};

private:
    std::string _register_output_target(Target* target);
    Target* _find_output_target_locked(const std::string& id) const;
    void _drop_input_source();
    void _drop_output_target(Target* target);
};

}  // namespace ae
