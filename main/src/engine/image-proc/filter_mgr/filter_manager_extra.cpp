// The engine library's half of the filter manager: the built-in filter classes, the roads that
// create filters by class name or from shader texts, the pipeline map of filter ids, and the
// lookups by id and by type and name.
#include <algorithm>
#include <cstdint>

#include "engine/base/assets/asset.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/string_utils.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/filter_mgr/engine_filter.h"
#include "engine/image-proc/filter_mgr/tex2d_filter.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

namespace {

// Filter constructors make GL buffers, and the calling thread (a JNI thread, a script worker)
// may have no context of its own, so filters are made and released on the render context.
void on_render_context(const std::function<void()>& job) { ContextDispatcher::get_instance()->run_sync(job, CONTEXT_RENDER); }

Filter* make_on_render_context(const std::function<Filter*()>& make) {
    Filter* filter = nullptr;
    on_render_context([&] { filter = make(); });
    return filter;
}

bool names_are_empty(const std::string& filter_type, const std::string& filter_name) {
    if (!filter_type.empty() && !filter_name.empty()) return false;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Create filter Failed : Empty filter_type or filter_name !\n\n");
    return true;
}

// A shader argument names a file under the case's "res/shader/" folder; when no such file can be
// read, the argument is the shader text itself.
std::string shader_text(const std::string& argument) {
    Asset asset(ResourceManager::get_instance()->get_resource_path("res/shader/" + argument), 0);
    asset.read(false);
    return asset.is_loaded() && asset.get_data() ? std::string(asset.get_data()) : argument;
}

Filter* named(Filter* filter, const std::string& filter_type, const std::string& filter_name) {
    if (filter) {
        filter->set_filter_type(filter_type);
        filter->set_filter_name(filter_name);
    }
    return filter;
}

// The first id of the map, in id order, with that reuse flag, name and (when given) type.
template <typename PipelineMap>
std::string find_filter_id(const PipelineMap& pipeline, bool reuse, const std::string* filter_type,
                           const std::string& filter_name) {
    for (const auto& entry : pipeline) {
        if (entry.second.reuse != reuse) continue;
        const std::vector<std::string> parts = split_string(entry.first, '.');
        if (parts.size() == 3 && parts[1] == filter_name && (!filter_type || parts[0] == *filter_type)) {
            return entry.first;
        }
    }
    return "";
}

}  // namespace

void FilterManager::register_filter_class() {
    if (_s_filter_classes_registered.exchange(true)) return;
    Filter::_register_filter_class("Tex2DFilter", [] { return static_cast<Filter*>(Tex2DFilter::create()); });
    // The 3D world is drawn in this stage, so an app that never runs a script still gets it.
    Filter::_register_filter_class("EngineFilter", [] { return static_cast<Filter*>(EngineFilter::create()); });
    if (onEffectFilterRegisterCallback* registry = get_effect_filter_register()) {
        registry->notify_effect_filter_register();
    }
}

std::string FilterManager::create_filter(const std::string& filter_type, const std::string& filter_name, bool reuse) {
    print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "FilterManager::create_filter");
    if (names_are_empty(filter_type, filter_name)) return "";
    register_filter_class();
    if (reuse) {
        std::string id = get_filter_id_by_type_and_name(filter_type, filter_name, true);
        if (!id.empty()) return id;
    }
    Filter* filter = make_on_render_context([&] { return Filter::create(filter_type); });
    if (filter) filter->set_filter_name(filter_name);
    return add_filter_to_list(filter, reuse);
}

std::string FilterManager::create_filter_by_internal_filter(const std::string& filter_type,
                                                            const std::string& filter_name, const std::string& vertex,
                                                            const std::string& fragment, bool reuse) {
    if (vertex.empty() && fragment.empty()) return create_filter(filter_type, filter_name, reuse);
    if (names_are_empty(filter_type, filter_name)) return "";
    if (reuse) {
        std::string id = get_filter_id_by_type_and_name(filter_type, filter_name, true);
        if (!id.empty()) return id;
    }
    if (onEffectFilterRegisterCallback* registry = get_effect_filter_register()) {
        registry->notify_filter_register_by_classname(filter_type, vertex, fragment);
    }
    Filter* filter = make_on_render_context([&] { return Filter::create(filter_type, vertex, fragment); });
    if (filter) filter->set_filter_name(filter_name);
    return add_filter_to_list(filter, reuse);
}

// The two shader roads make a new filter on every call, also with reuse: the texts may differ.
std::string FilterManager::create_filter_by_fragment_shader(const std::string& filter_type,
                                                            const std::string& filter_name, const std::string& shader,
                                                            int input_count, bool reuse) {
    if (names_are_empty(filter_type, filter_name)) return "";
    if (input_count < 0 || input_count > kMaxShaderInputs) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Create filter Failed : input_count %d outside [0, %d] !\n", input_count,
               kMaxShaderInputs);
        return "";
    }
    register_filter_class();
    const std::string fragment = shader_text(shader);
    Filter* filter =
        make_on_render_context([&] { return Filter::create_with_fragment_shader_string(fragment, input_count); });
    return add_filter_to_list(named(filter, filter_type, filter_name), reuse);
}

std::string FilterManager::create_filter_by_shader(const std::string& filter_type, const std::string& filter_name,
                                                   const std::string& vertex_shader,
                                                   const std::string& fragment_shader, bool reuse) {
    if (names_are_empty(filter_type, filter_name)) return "";
    register_filter_class();
    const std::string vertex = shader_text(vertex_shader);
    const std::string fragment = shader_text(fragment_shader);
    Filter* filter = make_on_render_context([&] { return Filter::create_with_shader_string(vertex, fragment); });
    return add_filter_to_list(named(filter, filter_type, filter_name), reuse);
}

std::string FilterManager::add_filter_to_list(Filter* filter, bool reuse) {
    if (!filter) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Create Filter Failed : no such filter registered !\n\n");
        return "";
    }
    const std::string id = get_filter_id(filter);
    if (reuse) {
        std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
        _pipeline_filters[id] = PipelineEntry{true, filter};
        return id;
    }
    MapData created;
    created.put_string("event_name", "case_filter_created");
    created.put_string("filter_name", filter->get_filter_name());
    ArBridge::get_instance()->send_message(AR_MSG_SCRIPT_TO_PLATFORM, created);
    if (id.find("caseSplitFilter") == std::string::npos) send_filter_statistics("event_filter_switch", "000000");

    // A case filter replaces the case filter of the same name. The old one is released after the
    // lock is let go: the release waits for the render thread, which may want the lock meanwhile.
    Filter* replaced = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
        const std::string old_id = find_filter_id(_pipeline_filters, false, nullptr, filter->get_filter_name());
        auto entry = _pipeline_filters.find(old_id);
        if (entry != _pipeline_filters.end()) {
            replaced = entry->second.filter;
            _pipeline_filters.erase(entry);
        }
        _pipeline_filters[id] = PipelineEntry{false, filter};
    }
    if (replaced) {
        run_on_render_context_outside_frame([replaced] { replaced->release(); });
    }
    return id;
}

std::string FilterManager::get_filter_id(const Filter* filter) {
    const std::string id = filter->get_filter_type() + "." + filter->get_filter_name() + "." +
                           std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(filter)));
    print_log(LEVEL_INFO, MODULE_FILTER_FRAMEWORK, "[%s] : filter_id = %s !\n", "get_filter_id", id.c_str());
    return id;
}

Filter* FilterManager::get_filter_by_id(const std::string& filter_id) {
    // Three parts, type, name and address, are exactly two dots (counted, not split: lookups run
    // every frame).
    if (std::count(filter_id.begin(), filter_id.end(), '.') != 2) {
        print_log(LEVEL_INFO, MODULE_FILTER_FRAMEWORK, "[%s] : Incorrect input filter_id: %s !\n", "get_filter_by_id",
                  filter_id.c_str());
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
    auto entry = _pipeline_filters.find(filter_id);
    return entry == _pipeline_filters.end() ? nullptr : entry->second.filter;
}

std::string FilterManager::get_filter_id_by_type_and_name(const std::string& filter_type,
                                                          const std::string& filter_name, bool reuse) {
    std::string id;
    {
        std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
        id = find_filter_id(_pipeline_filters, reuse, &filter_type, filter_name);
    }
    if (id.empty()) {
        print_log(LEVEL_INFO, MODULE_FILTER_FRAMEWORK, "[%s] : filter Named <%s> is not found !\n",
                  "get_filter_id_by_type_and_name", filter_name.c_str());
    }
    return id;
}

std::string FilterManager::get_filter_id_by_name(const std::string& filter_name, bool reuse) {
    std::string id;
    {
        std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
        id = find_filter_id(_pipeline_filters, reuse, nullptr, filter_name);
    }
    if (id.empty()) {
        print_log(LEVEL_INFO, MODULE_FILTER_FRAMEWORK, "[%s] : filter Named <%s> is not found !\n",
                  "get_filter_id_by_name", filter_name.c_str());
    }
    return id;
}

void FilterManager::send_filter_statistics(const std::string& type, const std::string& filter_action_id) {
    MapData statistics;
    statistics.put_string("action_id", "filter_statistics");
    statistics.put_string("type", type);
    statistics.put_string("filter_action_id", filter_action_id);
    ArBridge::get_instance()->send_message(AR_MSG_EVENT, statistics);
}

}  // namespace ae
