// The engine library's half of the filter manager, third part: the pixel readers. The list is
// changed only on the render thread; the rotation setters, which may come from any thread, only
// read it under the lock. No GL or source lock is taken while the reader lock is held, so the
// reader lock never orders against the pipeline lock. The list changes after any frame in
// progress: attaching takes the source's own mutex, which a frame holds while it hands its output on.
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/image-proc/filter_mgr/pixel_readers.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// The camera's frame reaches its readers at input 1, beside the filter at input 0.
void attach(FilterManager* manager, BasePixelReader* reader) {
    const std::string& name = reader->get_name();
    Source* source = manager->get_pixel_reader_pre_filter(name);
    if (!source || source->has_target(reader)) return;
    if (source == manager->get_input_source()) {
        source->add_target(reader, 1);
    } else {
        source->add_target(reader);
    }
}

}  // namespace

Source* FilterManager::get_pixel_reader_pre_filter(const std::string& name) {
    if (name.empty() || name == "camera") return _input_source;
    if (name == "target") return _output_filter;
    return get_filter_by_id(name);
}

bool FilterManager::is_same_pixel_reader(BasePixelReader* reader, PixelInfo* info) {
    if (!reader || !info) return false;
    return reader->get_pixel_width() == info->_width && reader->get_pixel_height() == info->_height &&
           reader->get_pixel_attributes()->_get_hash() ==
               static_cast<PixelInfo::Attributes*>(info->get_attributes())->_get_hash() &&
           reader->get_name() == info->get_name() && reader->get_pixel_tag() == info->get_tag();
}

std::vector<BasePixelReader*> FilterManager::get_pixel_readers() {
    std::lock_guard<std::mutex> lock(_pixel_readers_lock);
    return {_pixel_readers.begin(), _pixel_readers.end()};
}

void FilterManager::create_pixel_reader(PixelInfo* info, OnPixelReadFinishCallback* callback) {
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "FilterManager::create_pixel_reader\n");
    if (!info) return;
    run_on_render_context_outside_frame([this, info, callback] {
        BasePixelReader* reader = make_pixel_reader(info, callback);
        if (!reader) return;
        reader->set_pixel_tag(info->get_tag());
        attach(this, reader);
        std::lock_guard<std::mutex> lock(_pixel_readers_lock);
        _pixel_readers.push_back(reader);
    });
}

void FilterManager::set_pixel_reader_rotation(RotationMode rotation) {
    std::lock_guard<std::mutex> lock(_pixel_readers_lock);
    for (BasePixelReader* reader : _pixel_readers) reader->set_pixel_reader_rotation(rotation);
}

void FilterManager::set_pixel_reader_rotation_by_pixel_info(PixelInfo* info, RotationMode rotation) {
    std::lock_guard<std::mutex> lock(_pixel_readers_lock);
    for (BasePixelReader* reader : _pixel_readers) {
        if (!is_same_pixel_reader(reader, info)) continue;
        reader->set_pixel_reader_rotation(rotation);
        return;
    }
}

// Detached from wherever it hangs, not only from the point its name gives now: the filter feeding
// the outputs may have changed since, and a reader left behind would call a gone receiver.
void FilterManager::_detach_and_release_pixel_readers(const std::vector<BasePixelReader*>& readers) {
    if (readers.empty()) return;
    std::vector<Source*> sources;
    if (_input_source) sources.push_back(_input_source);
    {
        std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
        for (const auto& entry : _pipeline_filters) {
            if (entry.second.filter) sources.push_back(entry.second.filter);
        }
    }
    for (BasePixelReader* reader : readers) {
        for (Source* source : sources) {
            if (source->has_target(reader)) source->remove_target(reader);
        }
        reader->release();
    }
}

void FilterManager::release_pixel_read_target_list(PixelInfo* info) {
    if (!info) return;
    // The caller may free its request as soon as this returns; the render thread works on a copy.
    PixelInfo request(*info);
    run_on_render_context_outside_frame([this, &request] {
        std::vector<BasePixelReader*> dropped;
        {
            std::lock_guard<std::mutex> lock(_pixel_readers_lock);
            for (auto it = _pixel_readers.begin(); it != _pixel_readers.end(); ++it) {
                if (!is_same_pixel_reader(*it, &request)) continue;
                dropped.push_back(*it);
                _pixel_readers.erase(it);
                break;
            }
        }
        _detach_and_release_pixel_readers(dropped);
    });
}

void FilterManager::release_pixel_read_target_list() {
    run_on_render_context_outside_frame([this] {
        std::vector<BasePixelReader*> dropped;
        {
            std::lock_guard<std::mutex> lock(_pixel_readers_lock);
            dropped.assign(_pixel_readers.begin(), _pixel_readers.end());
            _pixel_readers.clear();
        }
        _detach_and_release_pixel_readers(dropped);
    });
}

void FilterManager::reconnect_pixel_readers() {
    run_on_render_context_outside_frame([this] {
        // Only the render thread changes the list, so the copy stays valid while attaching.
        for (BasePixelReader* reader : get_pixel_readers()) attach(this, reader);
    });
}

}  // namespace ae
