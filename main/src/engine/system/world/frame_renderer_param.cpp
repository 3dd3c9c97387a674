/*
 * Holds up to seven integer parameters by key: a key's position in `k_keys` chooses both its value
 * slot and its bit in the presence mask, so `get` reports only keys that `set` has marked.
 */
#include "engine/system/world/frame_renderer_param.h"

#include <cstring>

namespace ae {

// A linear strcmp over the seven keys; a null or unknown key gives -1.
int FrameRendererParam::index_of(const char* key) {
    if (!key) return -1;
    for (size_t i = 0; i < k_keys.size(); ++i) {
        if (std::strcmp(k_keys[i], key) == 0) return int(i);
    }
    return -1;
}

bool FrameRendererParam::set(const char* key, int32_t value) {
    const int i = index_of(key);
    if (i < 0) return false;
    _values[size_t(i)] = value;
    _present = uint8_t(_present | (1u << i));
    return true;
}

bool FrameRendererParam::get(const char* key, int32_t& value) const {
    const int i = index_of(key);
    if (i < 0 || !(_present & (1u << i))) return false;
    value = _values[size_t(i)];
    return true;
}

}  // namespace ae
