// The colour stage's tests: the render context, on a device configured for the high-pass skin
// path (below it the stage turns itself off).
#pragma once

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_quality_filter.h"
#include "filter_fixture.h"

namespace ae::test {

class TuneColorTest : public FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        AREngineConfigs::get_instance()->set_config_int(CFG_FILTER_SKIN_TYPE, 2);
    }
};

// A red curve that inverts: (0, 255), (255, 0) in levels.
inline void set_inverse_red_curve(TuneColorQualityFilter& stage) {
    const float inverse[] = {0, 255, 255, 0};
    stage.set_point_count(TuneColorQualityFilter::CURVE_RED, 2);
    stage.set_points(TuneColorQualityFilter::CURVE_RED, inverse, 4);
}

}  // namespace ae::test
