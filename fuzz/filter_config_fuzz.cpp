// Feeds arbitrary text to the filter configuration reader as a case's property_list.json arrives:
// the default property values it applies to the pipeline's filters (paths joined to the case folder
// and taken raw) and the list of adjustable properties it gives the platform, which must be JSON
// that reads back.
#include <cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/filter_framework/filter_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cJSON* tree = cJSON_ParseWithLength(reinterpret_cast<const char*>(data), size);
    if (!tree) return 0;
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    manager->update_default_property(tree, "case", false);
    manager->update_default_property(tree, "case", true);
    const std::string list = ae::FilterManager::build_adjust_uniform_list(tree);
    cJSON_Delete(tree);
    if (!list.empty()) {
        cJSON* back = cJSON_Parse(list.c_str());
        if (!back) std::abort();
        cJSON_Delete(back);
    }
    return 0;
}
