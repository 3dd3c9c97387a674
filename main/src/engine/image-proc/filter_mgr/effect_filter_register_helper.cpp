#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"

#include <cstdlib>
#include <new>

#include "engine/image-proc/effect_filter/makeup_common/face_cover_filter.h"

namespace ae {

std::atomic<EffectFilterRegisterHelper*> EffectFilterRegisterHelper::_s_instance{nullptr};
std::mutex EffectFilterRegisterHelper::_s_instance_mutex;

EffectFilterRegisterHelper::EffectFilterRegisterHelper() {
    FilterManager::get_instance();
    FilterManager::set_effect_filter_register(this);
}

EffectFilterRegisterHelper* EffectFilterRegisterHelper::get_instance() {
    EffectFilterRegisterHelper* instance = _s_instance.load();
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(_s_instance_mutex);
    instance = _s_instance.load();
    if (instance) return instance;
    instance = new (std::nothrow) EffectFilterRegisterHelper();
    _s_instance.store(instance);
    static const bool at_exit = std::atexit(destroy_instance) == 0;
    (void)at_exit;
    return instance;
}

void EffectFilterRegisterHelper::destroy_instance() {
    std::lock_guard<std::mutex> lock(_s_instance_mutex);
    EffectFilterRegisterHelper* instance = _s_instance.exchange(nullptr);
    if (!instance) return;
    if (FilterManager::get_effect_filter_register() == instance) FilterManager::set_effect_filter_register(nullptr);
    delete instance;
}

void EffectFilterRegisterHelper::notify_effect_filter_register() {
    if (_registered.exchange(true)) return;
    // The effect filter classes register here as they join the engine.
    Filter::_register_filter_class("FaceCoverFilter", [] { return FaceCoverFilter::create(); });
}

void EffectFilterRegisterHelper::notify_filter_register_by_classname(const std::string&, const std::string&,
                                                                     const std::string&) {
    // The shader-built classes register here as they join the engine.
}

}  // namespace ae
