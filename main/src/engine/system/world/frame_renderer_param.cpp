#include "engine/system/world/frame_renderer_param.h"

#include <cstring>

#include "engine/base/utils/fnv_hash.h"

namespace ae {

FrameRendererParam::FrameRendererParam(int32_t repeat_count, int32_t start_number, int32_t end_number,
                                       int32_t frame_interval, int32_t buffer_volume, int32_t fps, int32_t pre_load,
                                       const std::string& name)
    : repeat_count(repeat_count),
      start_number(start_number),
      end_number(end_number),
      frame_interval(frame_interval),
      buffer_volume(buffer_volume),
      fps(fps),
      _name(name),
      _pre_load(pre_load) {}

namespace {

constexpr const char* k_keys[] = {"repeat_count", "start_number", "end_number", "frame_interval",
                                  "buffer_volume", "fps", "pre_load"};

// The key's index, or -1. The hash picks the candidate; the text is compared too, so that another
// key with the same hash is not taken for it.
int key_index(const char* key) {
    if (!key) return -1;
    int index = -1;
    switch (fnv1a_64(key)) {
        case fnv1a_64("repeat_count"): index = 0; break;
        case fnv1a_64("start_number"): index = 1; break;
        case fnv1a_64("end_number"): index = 2; break;
        case fnv1a_64("frame_interval"): index = 3; break;
        case fnv1a_64("buffer_volume"): index = 4; break;
        case fnv1a_64("fps"): index = 5; break;
        case fnv1a_64("pre_load"): index = 6; break;
        default: return -1;
    }
    return std::strcmp(key, k_keys[index]) == 0 ? index : -1;
}

}  // namespace

int32_t* FrameRendererParam::field(const char* key, uint32_t& bit) {
    int32_t* const fields[] = {&repeat_count, &start_number, &end_number, &frame_interval,
                               &buffer_volume, &fps, &_pre_load};
    const int index = key_index(key);
    if (index < 0) return nullptr;
    bit = 1u << index;
    return fields[index];
}

bool FrameRendererParam::set(const char* key, int32_t value) {
    uint32_t bit = 0;
    int32_t* slot = field(key, bit);
    if (!slot) return false;
    *slot = value;
    _mask |= bit;
    return true;
}

bool FrameRendererParam::get(const char* key, int32_t& value) const {
    uint32_t bit = 0;
    const int32_t* slot = const_cast<FrameRendererParam*>(this)->field(key, bit);
    if (!slot || !(_mask & bit)) return false;
    value = *slot;
    return true;
}

void FrameRendererParam::set_name(const std::string& name) {
    _name = name;
    _mask |= k_name_bit;
}

}  // namespace ae
