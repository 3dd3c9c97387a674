/*
 * Checks that an interaction mapping stored under "interactioninfo" in the application
 * controller's shared environment ends up in the gesture controller of a scene that an
 * ARBaseApplication loads from JSON. The test sets the environment, adds scene "main", then reads
 * the mapping back by property path through the scene's input and gesture controllers.
 */
#include <gtest/gtest.h>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_base_application.h"
#include "engine/base/bridge/map_data.h"
#include "engine/input/gesture_controller.h"
#include "engine/input/input_controller.h"
#include "engine/warpper/ar_scene.h"
#include "support/case_scene_files.h"

namespace ae {
namespace {

// The platform's interaction configuration in the shared environment reaches the gesture
// controller of every scene a script adds, once the scene has loaded.
TEST(ARSceneGesturesTest, AnAddedSceneReadsThePlatformsInteractionConfiguration) {
    test::CaseSceneFiles files;
    MapData mapping;
    mapping.put_string("gesture_two_finger_scroll", "interaction_rotate");
    MapData info;
    info.put_map_data("continuous_mapping", mapping);
    // Stored before the application exists and before the scene is added, so the mapping is
    // already present when the scene loads.
    ARApplicationController::shared_instance()->environment.put_map_data("interactioninfo", info);
    ARBaseApplication application;
    application.add_scene_from_json("a.json", "main", "");
    ARScene* scene = application.get_scene_by_name("main");
    ASSERT_NE(scene, nullptr);
    GestureController* gestures = scene->get_input_controller()->get_gesture_controller();
    EXPECT_EQ(gestures->get_property_string("continuous_interaction_mapping/gesture_two_finger_scroll"),
              "interaction_rotate");
    // A gesture the mapping does not name reads back as interaction_none.
    EXPECT_EQ(gestures->get_property_string("continuous_interaction_mapping/gesture_scroll"), "interaction_none");
}

}  // namespace
}  // namespace ae
