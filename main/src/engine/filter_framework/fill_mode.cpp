/*
 * Works out the quad scale that fits or fills a texture into a view by comparing their
 * height-to-width ratios.
 */
#include "engine/filter_framework/fill_mode.h"

namespace ae {

FillScale fill_mode_scale(FillMode mode, int texture_width, int texture_height, int view_width, int view_height) {
    FillScale scale;
    // Any mode other than fit or fill, or a width that is not positive, returns (1, 1); heights
    // are not checked.
    if ((mode != FILL_MODE_FIT && mode != FILL_MODE_FILL) || texture_width <= 0 || view_width <= 0) return scale;
    const float texture_aspect = static_cast<float>(texture_height) / static_cast<float>(texture_width);
    const float view_aspect = static_cast<float>(view_height) / static_cast<float>(view_width);
    // For a 100x200 texture (aspect 2) in a 100x100 view (aspect 1), fill scales y by 2 and fit
    // scales x by 0.5. Equal aspects keep (1, 1).
    if (texture_aspect > view_aspect) {
        if (mode == FILL_MODE_FILL) {
            scale.y = texture_aspect / view_aspect;
        } else {
            scale.x = view_aspect / texture_aspect;
        }
    } else if (texture_aspect < view_aspect) {
        if (mode == FILL_MODE_FILL) {
            scale.x = view_aspect / texture_aspect;
        } else {
            scale.y = texture_aspect / view_aspect;
        }
    }
    return scale;
}

}  // namespace ae
