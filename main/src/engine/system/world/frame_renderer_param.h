// The parameters an image-sequence player is configured with: seven integer keys, each either set
// or absent. Only what the frame picture component reads is here so far.
#pragma once

#include <array>
#include <cstdint>

namespace ae {

class FrameRendererParam {
public:
    static constexpr std::array<const char*, 7> k_keys = {
        "repeat_count", "start_number", "end_number", "buffer_volume", "pre_load", "frame_interval", "fps"};

    // False for a key that is not one of the seven.
    bool set(const char* key, int32_t value);
    // True, with the value written, when the key is known and set; otherwise `value` is untouched.
    bool get(const char* key, int32_t& value) const;

private:
    static int index_of(const char* key);

    std::array<int32_t, k_keys.size()> _values{};
    uint8_t _present = 0;
};

}  // namespace ae
