// A render context whose pipeline holds the beauty-makeup filter with its enable switch on, for
// the tests of what face-node registrations do to it. Header only: the programs that include it
// also build the filter fixture.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/application/ar_application_controller.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_fixture.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/warpper/ar_face_data_handler.h"

namespace ae::test {

class MakeupFilterTest : public FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        FilterManager* manager = FilterManager::get_instance();
        makeup = manager->create_filter_by_fragment_shader(
            "BeautyMakeupFilter", ARFaceDataHandler::kMakeupFilterName,
            "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
            "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }",
            1, true);
        ASSERT_FALSE(makeup.empty());
        ASSERT_TRUE(manager->register_property_int(makeup, ARFaceDataHandler::kMakeupEnableProperty, 1, ""));
    }
    // The application goes first: its face data handler switches the makeup back on.
    void TearDown() override {
        ARApplicationController::destroy_instance();
        FilterManager::release_instance();
        EffectFilterRegisterHelper::destroy_instance();
        FilterGLTest::TearDown();
    }

    int makeup_enabled() {
        int value = -1;
        on_gl([&] {
            EXPECT_TRUE(FilterManager::get_instance()->get_filter_by_id(makeup)->get_property_helper()->get_property(
                ARFaceDataHandler::kMakeupEnableProperty, value));
        });
        return value;
    }

    std::string makeup;
};

}  // namespace ae::test
