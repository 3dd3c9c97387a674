// Whether a face is posed for reshaping, with hysteresis: a face pitched far down squeezes its mesh,
// so the warp stops there, and it starts again only once the head has come clearly back up, so that
// a pitch near the limit does not switch it on and off from frame to frame.
#pragma once

#include <map>

namespace ae {

class FacePoseGate {
public:
    // Pitch (degrees) above which an off face turns on, and at or below which an on face turns off.
    static constexpr float kOnAbove = -27.0f;
    static constexpr float kOffAtOrBelow = -30.0f;

    // The state of face index `face` after a frame with this pitch; a face first seen is off.
    bool update(int face, float pitch);

private:
    // Kept across frames by face index.
    std::map<int, bool> _on;
};

}  // namespace ae
