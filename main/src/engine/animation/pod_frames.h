// What the POD animation executor needs of a POD model's render component (which implements it):
// the model's frame count and frame rate, the component's time per frame, and the animation time
// it poses the model at.
#pragma once

#include <cstdint>

namespace ae {

class PodFrames {
public:
    virtual ~PodFrames() = default;
    virtual uint32_t get_frame_count() const = 0;
    // Frames per second of the model's scene; 0 when the file gives none.
    virtual uint32_t get_frame_rate() const = 0;
    virtual float get_time_per_frame() const = 0;
    virtual void set_current_time(float time) = 0;
};

}  // namespace ae
