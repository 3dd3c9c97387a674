// Feeds arbitrary text to the settings store as the configuration JSON Java hands over, and as a
// scene's anti-aliasing and shadow object, then reads every setting back. Besides the sanitizers'
// reports, a size setting outside the range the store promises stops the run.
#include <cJSON.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/grade/ar_engine_configs.h"

namespace {

void check_size(const ae::AREngineConfigs& configs, int id) {
    const glm::vec2 size = configs.get_config_vec2(id);
    const bool usable = std::isfinite(size.x) && std::isfinite(size.y) && size.x >= 1.0f && size.y >= 1.0f &&
                        size.x <= 16384.0f && size.y <= 16384.0f;
    if (!usable) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ae::AREngineConfigs* configs = ae::AREngineConfigs::get_instance();
    configs->update_config(text);
    if (cJSON* object = cJSON_ParseWithLength(text.data(), text.size())) {
        configs->update_msaa_config(object);
        configs->update_shadow_config(object);
        cJSON_Delete(object);
    }
    for (int id = ae::CFG_DEVICE_OVERAL_GRADE; id <= ae::CFG_FILTER_LUT_QUALITY; ++id) {
        configs->get_config_int(id);
        configs->get_config_float(id);
        configs->get_config_string(id);
        configs->get_config_vec2(id);
    }
    check_size(*configs, ae::CFG_GLOBAL_RESOLUTION);
    check_size(*configs, ae::CFG_EFFECT_SHADOW_MAP_SIZE);
    // Each input starts from the defaults.
    ae::AREngineConfigs::destroy_instance();
    return 0;
}
