/*
 * Runs the process-wide frame pipeline: one manager, made on first use, creates the input source
 * and output targets on the render context and wires them to the camera and output filters. Work
 * on GL objects goes through Context::run_sync, and callers read the locals those jobs set
 * afterwards, so each job has finished when the call returns. Output targets live in a pointer set
 * under their own mutex and are named by the decimal text of their address. render runs one frame
 * by letting the input source proceed, and jobs deferred during it through run_outside_frame run
 * only after the frame unwinds.
 */
#include "engine/filter_framework/filter_manager.h"

#include <sys/time.h>

#include <cstdint>
#include <new>

#include "engine/context/context.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/source_absolute_sync.h"
#include "engine/filter_framework/source_camera.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/filter_framework/target_surface.h"
#include "engine/filter_framework/target_texture.h"
#include "engine/log/log.h"

namespace ae {

FilterManager* FilterManager::_instance = nullptr;
std::mutex FilterManager::_instance_lock;
std::recursive_mutex FilterManager::_pipeline_lock;
std::mutex FilterManager::_output_targets_lock;
std::mutex FilterManager::_pixel_readers_lock;
std::atomic<onEffectFilterRegisterCallback*> FilterManager::_effect_filter_register{nullptr};
std::atomic<bool> FilterManager::_s_filter_classes_registered{false};
std::atomic<unsigned long long> FilterManager::_s_release_count{0};
// These are per thread, so only the thread inside render defers jobs; other threads calling
// run_outside_frame run their jobs at once.
thread_local int FilterManager::_s_frame_depth = 0;
thread_local std::vector<std::function<void()>>* FilterManager::_s_after_frame = nullptr;

namespace {

void on_render_thread(const std::function<void()>& job) { Context::get_instance()->run_sync(job); }

}  // namespace

FilterManager* FilterManager::get_instance() {
    std::lock_guard<std::mutex> lock(_instance_lock);
    // The lock keeps two racing threads from both creating the manager; nothrow new leaves
    // _instance null on failure, and the next call tries again.
    if (!_instance) _instance = new (std::nothrow) FilterManager();
    return _instance;
}

std::string FilterManager::target_id(const Target* target) {
    // The id is the address as signed decimal, so a target at address 4096 is "4096"; a released
    // target's id can later name a new target at the same address.
    return std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(target)));
}

void FilterManager::set_effect_filter_register(onEffectFilterRegisterCallback* registry) {
    _effect_filter_register.store(registry);
    // Classes asked for before any register object existed would otherwise stay missing for the
    // rest of the process; the register object answers only once itself.
    if (registry && _s_filter_classes_registered.load()) registry->notify_effect_filter_register();
}

long long FilterManager::get_current_time() {
    timeval now;
    gettimeofday(&now, nullptr);
    // This gives wall-clock milliseconds: tv_sec 2 and tv_usec 345678 give 2345, with the
    // microseconds truncated rather than rounded.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

void FilterManager::_drop_input_source() {
    // The member is cleared before the job runs so no later call reaches the dropped source, and
    // the job captures the pointer by value.
    if (!_input_source) return;
    Source* source = _input_source;
    _input_source = nullptr;
    on_render_thread([source] {
        source->remove_all_targets();
        source->release();
    });
}

bool FilterManager::create_input_source(SourceType type, RotationMode rotation, InternalTexType tex_type) {
    // The old source is dropped first, so an unsupported type leaves the manager with no input
    // source at all.
    _reset_done = false;
    _source_type = type;
    _drop_input_source();

    Source* source = nullptr;
    bool supported = true;
    on_render_thread([&] {
        switch (type) {
            case SOURCE_TYPE_TEXTURE:
                print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "create_input_source -- TEXTURE");
                source = new SourceTexture(rotation, tex_type, 0);
                print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK,
                          "create_input_source -- TEXTURE, addr is : %p, the filterManager ptr is : %p",
                          static_cast<void*>(source), static_cast<void*>(this));
                break;
            case SOURCE_TYPE_ABSOLUTE_SYNC:
                print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "create_input_source -- absolute sync");
                source = new SourceAbsoluteSync(rotation, tex_type, 1);
                break;
            case SOURCE_TYPE_CAMERA:
                print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "create_input_source -- CAMERA");
                source = SourceCamera::create();
                break;
            default:
                supported = false;
                break;
        }
    });
    if (!supported) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "[FilterManager::create_input_source]: SOURCE_TYPE Not Supported !");
        return false;
    }
    _input_source = source;
    // The camera filter, if there is one, is hung behind the new source; a null source from the
    // camera factory still returns true.
    if (_input_source && _camera_filter) _input_source->add_target(_camera_filter);
    return true;
}

void FilterManager::set_input_source_rotation(RotationMode rotation) {
    if (_input_source) _input_source->set_texture_rotation(rotation);
}

void FilterManager::set_source_sync_property(bool on) {
    if (!_input_source) return;
    if (on) {
        _input_source->active_sync_frame(5);
    } else {
        _input_source->deactive_sync_frame();
    }
}

bool FilterManager::destroy_input_source() {
    // This returns true whether or not there was a source.
    if (_input_source) {
        _drop_input_source();
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "destroy source texture!\n");
    }
    return true;
}

std::string FilterManager::create_output_target(ANativeWindow* window, int width, int height, RotationMode rotation,
                                                FillMode fill_mode) {
    TargetSurface* target = nullptr;
    on_render_thread([&] {
        // Construction and setup happen on the render context; only the finished target is
        // registered here.
        target = new TargetSurface(fill_mode, nullptr);
        target->set_surface_window(window);
        target->on_size_changed(width, height);
        target->set_output_rotation(rotation);
    });
    return _register_output_target(target);
}

std::string FilterManager::create_output_target(TextureObject* texture, RotationMode rotation, FillMode fill_mode) {
    // A null texture makes no target and returns the empty id.
    if (!texture) return "";
    TargetTexture* target = nullptr;
    on_render_thread([&] {
        target = new TargetTexture(fill_mode, texture);
        target->set_output_rotation(rotation);
    });
    return _register_output_target(target);
}

std::string FilterManager::_register_output_target(Target* target) {
    // Wiring to the output filter happens outside the set's lock; the insert then makes the id
    // findable.
    if (_output_filter) _output_filter->add_target(target);
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    _output_targets.insert(target);
    return target_id(target);
}

Target* FilterManager::_find_output_target_locked(const std::string& id) const {
    // A linear scan compares id texts; callers must hold _output_targets_lock.
    for (Target* target : _output_targets) {
        if (target_id(target) == id) return target;
    }
    return nullptr;
}

Target* FilterManager::find_output_target(const std::string& id) {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    return _find_output_target_locked(id);
}

std::set<Target*> FilterManager::get_output_targets() {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    // The set is returned by value, so the caller's copy does not change with later inserts or
    // removals.
    return _output_targets;
}

// The view settings below are applied on the render thread, between frames, so a frame never
// sees a half-made change.
void FilterManager::set_output_target_size_by_addr(const std::string& id, int width, int height) {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    Target* target = _find_output_target_locked(id);
    // The lock stays held while the render thread works, following the header's order: the set's
    // mutex before a source's.
    if (target) on_render_thread([&] { target->on_size_changed(width, height); });
}

void FilterManager::set_output_target_rotate_by_addr(const std::string& id, RotationMode rotation) {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    // A target that is not a TargetView is ignored without a log.
    auto* view = dynamic_cast<TargetView*>(_find_output_target_locked(id));
    if (view) on_render_thread([&] { view->set_output_rotation(rotation); });
}

void FilterManager::set_watermark_tex(bool enable, const std::string& id, const WatermarkTexInfo* info) {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    for (Target* target : _output_targets) {
        auto* view = dynamic_cast<TargetView*>(target);
        // Every output is checked; only a TargetView whose id matches gets the watermark.
        if (view && target_id(target) == id) on_render_thread([&] { view->set_watermark_tex(enable, info); });
    }
}

void FilterManager::get_snap_shot_pic(OnSnapShotFinishCallback* callback) {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    if (_output_targets.empty()) return;
    // A std::set of pointers is ordered by address, so begin() is the lowest-addressed output; if
    // it is not a view, no snapshot is taken.
    auto* view = dynamic_cast<TargetView*>(*_output_targets.begin());
    if (view) on_render_thread([&] { view->read_pixel(callback); });
}

void FilterManager::connect_camera_with_targets() {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    if (!_input_source || _output_targets.empty()) return;
    // The outputs already draw what the content's output filter hands them; the camera drawing
    // into them as well would paint over the filtered frame.
    if (_output_filter) {
        print_log(LEVEL_INFO, MODULE_FILTER_FRAMEWORK, "connect_camera_with_targets: the outputs show the output filter");
        return;
    }
    for (Target* target : _output_targets) _input_source->add_target(target, 0);
}

bool FilterManager::remove_output_target_by_id(const std::string& id) {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    Target* target = _find_output_target_locked(id);
    // An unknown id logs and returns false without touching the render thread.
    if (!target) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "[%s]: output_target Not found !\n", "remove_output_target_by_id");
        return false;
    }
    // Unhooking and release run on the render context first; the set entry is erased afterwards,
    // still under the lock.
    on_render_thread([this, target] { _drop_output_target(target); });
    _output_targets.erase(target);
    return true;
}

bool FilterManager::release_output_targets() {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    on_render_thread([this] {
        // All links from the output filter go first, then each target is unhooked from the input
        // source and released.
        if (_output_filter) _output_filter->remove_all_targets();
        for (Target* target : _output_targets) _drop_output_target(target);
    });
    _output_targets.clear();
    return true;
}

// On the render thread, whoever holds the last reference: it deletes the output's GL objects (a
// view's program, a window's surface), which need the render context current.
void FilterManager::_drop_output_target(Target* target) {
    if (_output_filter) _output_filter->remove_target(target);
    // connect_camera_with_targets may have wired it straight to the input source, which would go
    // on drawing into a removed output.
    if (_input_source) _input_source->remove_target(target);
    // Release comes last, after both the output filter and the input source have let go of the
    // target.
    target->release();
}

void FilterManager::run_outside_frame(std::function<void()> job) {
    // A job is deferred only on the thread that is inside render; anywhere else, or between
    // frames, it runs now.
    if (_s_frame_depth > 0 && _s_after_frame) {
        _s_after_frame->push_back(std::move(job));
    } else {
        job();
    }
}

void FilterManager::render(long long pts) {
    on_render_thread([this, pts] {
        std::vector<std::function<void()>> after_frame;
        // The previous list pointer is saved and put back, so a frame nested in another collects
        // its own jobs and passes them to the outer frame when it ends.
        std::vector<std::function<void()>>* outer = _s_after_frame;
        _s_after_frame = &after_frame;
        ++_s_frame_depth;
        // The callback is loaded once, so another thread clearing it afterwards does not affect
        // this frame.
        if (OnAlgoCacheDataReadyCallback* callback = _algo_data_ready_callback.load()) {
            callback->on_algo_cache_data_ready();
        }
        // A negative pts is replaced by the current wall-clock time in milliseconds.
        if (_input_source) _input_source->proceed(true, pts < 0 ? get_current_time() : pts);
        --_s_frame_depth;
        _s_after_frame = outer;
        // The manager itself may go in one of these jobs, so nothing of it is touched afterwards.
        for (auto& job : after_frame) run_outside_frame(std::move(job));
    });
}

}  // namespace ae
