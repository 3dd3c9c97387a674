// Reading a face knead configuration (JSON) into the six operation lists.
//
// A configuration is parsed into a value of its own and published whole (KneadConfigSlot), never
// rebuilt in place: the render thread applies the lists while scripts may load another
// configuration from their own thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/base/utils/cjson_fwd.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_item.h"

namespace ae {

struct KneadConfig {
    KneadLists lists;
    // Only a loaded configuration is applied; a failed parse may leave items it read before the fault.
    bool loaded = false;
};

// Object keys are matched in any letter case; string values exactly. A root without
// "face_knead_config" (or no tree) is not a configuration at all and keeps `previous` as the lists,
// not loaded. An item that addresses a point outside the dense mesh refuses the whole
// configuration, as does a missing name, list or type (each logged).
KneadConfig parse_knead_config(const cJSON* root, const KneadLists& previous);

// The configuration in force, swapped whole between frames.
class KneadConfigSlot {
public:
    KneadConfigSlot();

    // Both do nothing for an empty text or an unreadable file; otherwise they publish the result of
    // the parse (text that is not JSON gives an unloaded configuration with the lists kept).
    void load_string(const std::string& text);
    void load_file(const std::string& path);

    // What the render thread applies for a whole frame; a load meanwhile does not touch it.
    std::shared_ptr<const KneadConfig> current() const;

private:
    mutable std::mutex _mutex;
    std::shared_ptr<const KneadConfig> _current;
};

}  // namespace ae
