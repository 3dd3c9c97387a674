// Feeds arbitrary text to the material loader: the text as a node entry (its "material" read for
// each node type) and as one "materialExtend" member. No GL: textures resolve to nothing, and the
// loader must still give a material and a sound override record.
#include <cJSON.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/loader/material_loader.h"
#include "engine/loader/node_type.h"
#include "engine/rendering/render/nyxa_material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cJSON* entry = cJSON_ParseWithLength(text.data(), text.size());
    if (!entry) return 0;
    ae::MaterialLoader loader;
    for (int type : {ae::NODE_PLANE, ae::NODE_VIDEO, ae::NODE_POD, ae::NODE_GLTF, ae::NODE_UNKNOWN}) {
        if (!loader.load(entry, "fuzz", type)) std::abort();
    }
    const ae::MaterialExtend extend = loader.parse_material_extend(entry);
    if (extend.env_blend_operation > 2) std::abort();
    cJSON_Delete(entry);
    ae::g_common_shader_map.clear();
    return 0;
}
