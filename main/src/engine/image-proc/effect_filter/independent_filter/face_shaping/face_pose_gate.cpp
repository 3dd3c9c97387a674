/*
 * Switches a face's stored state on above -27 and off at or below -30; pitches in between keep it.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_pose_gate.h"

namespace ae {

bool FacePoseGate::update(int face, float pitch) {
    bool& on = _on[face];
    if (!on && pitch > kOnAbove) on = true;
    else if (on && pitch <= kOffAtOrBelow) on = false;
    return on;
}

}  // namespace ae
