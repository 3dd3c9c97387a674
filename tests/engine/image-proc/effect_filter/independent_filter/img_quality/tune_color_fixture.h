// The colour stage's tests: the render context, on a device configured for the high-pass skin
// path (below it the stage turns itself off).
#pragma once

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "filter_fixture.h"

namespace ae::test {

class TuneColorTest : public FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        AREngineConfigs::get_instance()->set_config_int(CFG_FILTER_SKIN_TYPE, 2);
    }
};

}  // namespace ae::test
