// Photo-style colour tuning as one filter: haze removal, then one pass of saturation, white
// balance, hue, tone curves, contrast and brightness, each driven by a named property. With no
// property set the frame passes unchanged. Render thread only.
#pragma once

#include <string>

#include "engine/image-proc/filter_mgr/filter_group.h"

namespace ae {

class HazeFilter;
class TuneColorQualityFilter;

class TuneColorFilter : public FilterGroup {
public:
    // Null when the allocation fails or either stage cannot be built: without the colour stage
    // the group would have no output, without the haze stage the colour stage no input.
    static TuneColorFilter* create();
    ~TuneColorFilter() override;
    bool init() override;

    HazeFilter* haze_stage() const { return _haze; }
    TuneColorQualityFilter* color_stage() const { return _color; }

private:
    TuneColorFilter() = default;
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);

    void _register_properties();
    // A point array with the length its property holds, for the curve the property names.
    void _set_curve_points(int curve, const std::string& property, const float* values);

    TuneColorQualityFilter* _color = nullptr;
    HazeFilter* _haze = nullptr;
    // The values last set, before conversion, are the properties' own; shadows and highlights
    // are kept there but no step reads them.
};

}  // namespace ae
