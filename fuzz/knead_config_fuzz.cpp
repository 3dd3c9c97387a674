// Feeds arbitrary text to the face knead reader as a case's configuration file arrives. Besides the
// sanitizers' reports, a configuration that loads with an item reaching outside the dense mesh, or
// with a shape parameter past the known ones (an unknown name is -1, skipped when applied), stops the run: the reshaping would read past its point arrays.
#include <cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cJSON* root = cJSON_ParseWithLength(reinterpret_cast<const char*>(data), size);
    const ae::KneadConfig config = ae::parse_knead_config(root, ae::KneadLists{});
    cJSON_Delete(root);
    if (config.loaded) {
        for (const auto& list : config.lists) {
            for (const ae::KneadItem& item : list) {
                if (!ae::knead_item_in_mesh(item) || item.param_index >= ae::kShapeParamCount) std::abort();
            }
        }
    }
    // The published form, as scripts load it.
    static ae::KneadConfigSlot slot;
    slot.load_string(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
