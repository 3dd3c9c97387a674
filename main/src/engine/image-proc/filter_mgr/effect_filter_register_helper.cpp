/*
 * Keeps one lazily made helper that registers the engine's effect filter classes with the filter
 * framework by name. get_instance makes it under double-checked locking, and its constructor
 * installs it with FilterManager. destroy_instance is queued with atexit on the first creation; it
 * withdraws the helper if it is still installed and then deletes it. The framework's callbacks
 * register the plain factories once per instance, and the shader-taking MeshFilter factory only
 * when that class is asked for.
 */
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"

#include <cstdlib>
#include <new>

#include "engine/filter_framework/filter.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_beauty_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/lut_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/skin/skin_filter.h"
#include "engine/image-proc/effect_filter/makeup_common/face_cover_filter.h"
#include "engine/image-proc/face_swap/face_swap_filter.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "engine/image-proc/filter_mgr/split_filter.h"
#include "engine/image-proc/mesh/mesh_filter.h"
#include "engine/image-proc/track/track_filter.h"

namespace ae {

std::atomic<EffectFilterRegisterHelper*> EffectFilterRegisterHelper::_s_instance{nullptr};
std::mutex EffectFilterRegisterHelper::_s_instance_mutex;

EffectFilterRegisterHelper::EffectFilterRegisterHelper() {
    // The manager is fetched first, so it exists before this helper is installed in it.
    FilterManager::get_instance();
    FilterManager::set_effect_filter_register(this);
}

EffectFilterRegisterHelper* EffectFilterRegisterHelper::get_instance() {
    // Fast path without the lock. The second load under the lock stops two racing first callers
    // from both constructing.
    EffectFilterRegisterHelper* instance = _s_instance.load();
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(_s_instance_mutex);
    instance = _s_instance.load();
    if (instance) return instance;
    // If allocation fails, null is stored and returned, and the next call tries again.
    instance = new (std::nothrow) EffectFilterRegisterHelper();
    _s_instance.store(instance);
    // The function-local static registers destroy_instance with atexit only once, even if an
    // instance is made again after a destroy.
    static const bool at_exit = std::atexit(destroy_instance) == 0;
    (void)at_exit;
    return instance;
}

void EffectFilterRegisterHelper::destroy_instance() {
    std::lock_guard<std::mutex> lock(_s_instance_mutex);
    // exchange under the lock means that of two destroy calls, only one gets the pointer and
    // deletes it.
    EffectFilterRegisterHelper* instance = _s_instance.exchange(nullptr);
    if (!instance) return;
    // The helper is cleared only if the framework still holds this instance, so a callback
    // installed since then stays.
    if (FilterManager::get_effect_filter_register() == instance) FilterManager::set_effect_filter_register(nullptr);
    delete instance;
}

void EffectFilterRegisterHelper::notify_effect_filter_register() {
    // A repeat call returns at once, even a concurrent one. The flag belongs to the instance, so a
    // new instance after destroy registers again.
    if (_registered.exchange(true)) return;
    // The effect filter classes register here as they join the engine.
    Filter::_register_filter_class("GaussianBlurFilter", [] {
        return static_cast<Filter*>(
            GaussianBlurFilter::create(GaussianBlurFilter::kDefaultRadius, GaussianBlurFilter::kDefaultSigma));
    });
    Filter::_register_filter_class("FaceSwapFilter", [] { return static_cast<Filter*>(FaceSwapFilter::create()); });
    Filter::_register_filter_class("TrackFilter", [] { return static_cast<Filter*>(TrackFilter::create()); });
    Filter::_register_filter_class("BeautyMakeupFilter", [] { return BeautyMakeupFilter::create(); });
    Filter::_register_filter_class("LUTFilter", [] { return static_cast<Filter*>(LUTFilter::create()); });
    Filter::_register_filter_class("SplitFilter", [] { return static_cast<Filter*>(SplitFilter::create()); });
    Filter::_register_filter_class("FaceCoverFilter", [] { return FaceCoverFilter::create(); });
    Filter::_register_filter_class("TuneColorFilter", [] { return static_cast<Filter*>(TuneColorFilter::create()); });
    Filter::_register_filter_class("FaceShapingFilter", [] { return static_cast<Filter*>(FaceShapingFilter::create()); });
    Filter::_register_filter_class("SkinFilter", [] { return SkinFilter::create(); });
    Filter::_register_filter_class("FaceBeautyFilter", [] { return static_cast<Filter*>(FaceBeautyFilter::create()); });
    Filter::_register_filter_class("FaceFilter", [] { return static_cast<Filter*>(FaceFilter::create()); });
}

// Any class name other than MeshFilter is ignored, and each call for MeshFilter repeats its
// registration.
void EffectFilterRegisterHelper::notify_filter_register_by_classname(const std::string& class_name,
                                                                     const std::string&, const std::string&) {
    // The texts reach the creator later, through Filter::create; registering needs only the name.
    if (class_name == "MeshFilter") {
        Filter::_register_filter_class_by_shader("MeshFilter", [](const std::string& vertex, const std::string& fragment) {
            return static_cast<Filter*>(MeshFilter::create(vertex, fragment));
        });
    }
}

}  // namespace ae
