// The settings an image sequence is played with: seven integer keys and a name, each either set or
// absent (a mask bit per field). It is the image-sequence action's record and what the frame
// picture component configures itself from; keys are dispatched by their FNV-1a hash.
#pragma once

#include <cstdint>
#include <string>

#include "engine/animation/executor_param.h"

namespace ae {

class FrameRendererParam : public ExecutorParam {
public:
    // Mask bit of the name; the keys take bits 0 to 6 in the order of the fields.
    static constexpr uint32_t k_name_bit = 1u << 7;

    FrameRendererParam() = default;
    // Stores the values with nothing marked set: only `set` and `set_name` mark a field.
    FrameRendererParam(int32_t repeat_count, int32_t start_number, int32_t end_number, int32_t frame_interval,
                       int32_t buffer_volume, int32_t fps, int32_t pre_load, const std::string& name);

    // "repeat_count", "start_number", "end_number", "frame_interval", "buffer_volume", "fps",
    // "pre_load"; false for any other key (nothing stored).
    bool set(const char* key, int32_t value);
    // True, with the value written, when the key is one of the seven and set; else `value` stays.
    bool get(const char* key, int32_t& value) const;
    void set_name(const std::string& name);
    const std::string& get_name() const { return _name; }
    uint32_t get_mask() const { return _mask; }

    int32_t repeat_count = 0;
    int32_t start_number = 0;
    int32_t end_number = 0;
    int32_t frame_interval = 0;
    int32_t buffer_volume = 0;
    int32_t fps = 0;

private:
    // The field of a key with its mask bit, or null.
    int32_t* field(const char* key, uint32_t& bit);

    std::string _name;
    int32_t _pre_load = 0;
    uint32_t _mask = 0;
};

}  // namespace ae
