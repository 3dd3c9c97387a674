// The four-byte read-back stage: writes RGBA (mode 0) or BGRA (mode 1), each channel scaled by
// its own gain, so that a plain RGBA read of the output yields the wanted byte order.
#pragma once

#include "engine/filter_framework/filter.h"

namespace ae {

class FourChannelFilter : public Filter {
public:
    enum Mode : int { FOUR_CHANNEL_RGBA = 0, FOUR_CHANNEL_BGRA = 1 };

    // Null when the allocation fails or the program does not build.
    static FourChannelFilter* create(int mode);
    bool init();
    void draw() override;

    // Gains below 0 are stored as 0.
    void set_red_adjustment(float value);
    void set_green_adjustment(float value);
    void set_blue_adjustment(float value);

private:
    explicit FourChannelFilter(int mode) : _mode(mode) {}
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);

    float _red_adjustment = 1.0f;
    float _green_adjustment = 1.0f;
    float _blue_adjustment = 1.0f;
    int _type_location = -1;
    int _mode;
};

}  // namespace ae
