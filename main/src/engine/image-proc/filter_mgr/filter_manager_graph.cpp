// The engine library's half of the filter manager, second part: wiring the frame graph by filter
// id, and tearing it down between cases and when the renderer goes away.
//
// Scripts wire and tear down also from inside a frame (a filter's update runs the frame scripts),
// where the sources hold their own mutex and the frame still walks the filters; such calls do
// their work when the frame has finished (FilterManager::run_outside_frame). No lock is held while
// waiting for the render thread, which takes the pipeline lock itself.
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/data_value.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/source_camera.h"
#include "engine/filter_framework/target_texture.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Everything the manager holds goes: readers, filters of both kinds, the input source, the outputs.
void tear_down(FilterManager* manager) {
    manager->release_pixel_read_target_list();
    manager->release_filters(false);
    manager->release_filters(true);
    manager->destroy_input_source();
    manager->release_output_targets();
}

}  // namespace

void FilterManager::run_on_render_context_outside_frame(std::function<void()> job) {
    ContextDispatcher::get_instance()->run_sync([&job] { run_outside_frame(std::move(job)); }, CONTEXT_RENDER);
}

bool FilterManager::connect_filter_to_camera(const std::string& filter_id) {
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "connect_filter_to_camera [%s]", filter_id.c_str());
    Filter* filter = get_filter_by_id(filter_id);
    if (!filter) return false;
    _camera_filter = filter;
    Source* source = _input_source;
    if (!source) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "[%s] : camera is nullptr !\n\n", "connect_filter_to_camera");
        return false;
    }
    run_outside_frame([source, filter] { source->add_target(filter, 0); });
    return true;
}

bool FilterManager::connect_filter_to_output(const std::string& filter_id) {
    Filter* filter = get_filter_by_id(filter_id);
    _output_filter = filter;
    if (!filter) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "[%s] : filter node is nullptr for %s !\n",
                  "connect_filter_to_output", filter_id.c_str());
        return false;
    }
    run_outside_frame([this, filter] {
        std::lock_guard<std::mutex> lock(_output_targets_lock);
        for (Target* target : _output_targets) {
            if (target) filter->add_target(target);
        }
    });
    return true;
}

bool FilterManager::connect_filters_by_id(const std::string& source_filter_id, const std::string& target_filter_id) {
    print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "connect_filters_by_id [%s -> %s]", source_filter_id.c_str(),
              target_filter_id.c_str());
    Filter* source = get_filter_by_id(source_filter_id);
    Filter* target = get_filter_by_id(target_filter_id);
    if (!source || !target) return false;
    // No index: the order in which sources are connected gives the target's inputs 0, 1, ...
    run_outside_frame([source, target] { source->add_target(target); });
    return true;
}

bool FilterManager::disconnect_filters_by_id(const std::string& source_filter_id,
                                             const std::string& target_filter_id) {
    Filter* source = get_filter_by_id(source_filter_id);
    Filter* target = get_filter_by_id(target_filter_id);
    if (!source || !target) return false;
    run_outside_frame([source, target] { source->remove_target(target); });
    return true;
}

ArrayData FilterManager::get_filter_name_list() {
    print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "FilterManager::get_filter_name_list");
    ArrayData names(DATA_STRING);
    std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
    for (const auto& entry : _pipeline_filters) {
        Filter* filter = entry.second.filter;
        if (filter && !filter->get_targets().empty()) names.push_string(filter->get_filter_name());
    }
    return names;
}

std::vector<std::string> FilterManager::get_connected_filter_ids() {
    std::vector<std::string> ids;
    std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
    for (const auto& entry : _pipeline_filters) {
        Filter* filter = entry.second.filter;
        if (entry.second.reuse || !filter) continue;
        if (!filter->get_targets().empty() || (_input_source && _input_source->has_target(filter))) {
            ids.push_back(entry.first);
        }
    }
    return ids;
}

void FilterManager::disconnect_all_filters() {
    if (_input_source) _input_source->remove_all_targets();
    std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
    for (const auto& entry : _pipeline_filters) {
        if (entry.second.filter) entry.second.filter->remove_all_targets();
    }
}

bool FilterManager::release_filter(Filter* filter) {
    if (!filter) return true;
    if (_camera_filter == filter) _camera_filter = nullptr;
    if (_output_filter == filter) _output_filter = nullptr;
    filter->remove_all_targets();
    filter->release();
    return true;
}

void FilterManager::release_filters(bool reuse) {
    run_on_render_context_outside_frame([this, reuse] {
        disconnect_all_filters();
        std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
        for (auto entry = _pipeline_filters.begin(); entry != _pipeline_filters.end();) {
            if (entry->second.reuse != reuse) {
                ++entry;
                continue;
            }
            // The entry goes before the last reference, so the id stops resolving first.
            Filter* filter = entry->second.filter;
            entry = _pipeline_filters.erase(entry);
            release_filter(filter);
        }
        _camera_filter = nullptr;
        _output_filter = nullptr;
        // Readers outlive a pipeline: those on the camera or on a surviving filter hang on again.
        reconnect_pixel_readers();
    });
}

void FilterManager::reset_pipeline() {
    print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "FilterManager::reset_pipeline");
    release_filters(false);
}

void FilterManager::reset_filter_manager() {
    {
        // Only the one-shot flag is guarded: the teardown below waits for the render thread,
        // whose frame scripts may ask for the manager meanwhile.
        std::lock_guard<std::mutex> lock(_instance_lock);
        if (_reset_done) return;
        _reset_done = true;
    }
    run_on_render_context_outside_frame([this] { tear_down(this); });
}

void FilterManager::release_instance() {
    FilterManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(_instance_lock);
        manager = _instance;
    }
    if (!manager) return;
    // Torn down whether or not it was reset before: what was made after a reset must not leak.
    // A frame in progress defers this to its end.
    run_on_render_context_outside_frame([manager] {
        {
            std::lock_guard<std::mutex> lock(_instance_lock);
            manager->_reset_done = true;
            if (_instance == manager) _instance = nullptr;
            ++_s_release_count;
        }
        tear_down(manager);
        delete manager;
    });
}

void FilterManager::update_source_data(const void* data, const void* data2, int width, int height,
                                       RotationMode rotation) {
    auto* camera = dynamic_cast<SourceCamera*>(_input_source);
    if (camera) Context::get_instance()->run_sync([&] { camera->set_frame_data(data, data2, width, height, rotation); });
}

void FilterManager::update_source_texture(unsigned texture_y, unsigned texture_uv, int width, int height,
                                          RotationMode rotation) {
    auto* camera = dynamic_cast<SourceCamera*>(_input_source);
    if (camera) {
        Context::get_instance()->run_sync([&] { camera->set_yuv_texture(texture_y, texture_uv, width, height, rotation); });
    }
}

void FilterManager::update_source_texture(unsigned texture, int width, int height, RotationMode rotation) {
    auto* camera = dynamic_cast<SourceCamera*>(_input_source);
    if (camera) Context::get_instance()->run_sync([&] { camera->set_rgba_texture(texture, width, height, rotation); });
}

void FilterManager::set_output_target_texture_by_addr(const std::string& id, TextureObject* texture) {
    std::lock_guard<std::mutex> lock(_output_targets_lock);
    auto* target = dynamic_cast<TargetTexture*>(_find_output_target_locked(id));
    if (target) target->set_texture_object(texture);
}

}  // namespace ae
