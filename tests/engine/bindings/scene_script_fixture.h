// The application's current scene in a case VM, with the world's test host standing in for the
// running engine: the fixture of the scene module's binding tests.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app_script.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_scene.h"
#include "support/box_mesh.h"

namespace ae::test {

class SceneScriptTest : public AppScriptTest {
protected:
    void SetUp() override {
        _previous_host = get_world_host();
        set_world_host(&host);
        controller = ARApplicationController::get_instance();
        AppScriptTest::SetUp();
        app = controller->add_application_with_name("case");
        app->set_lua_handler(vm->get_lua_handler());
        ASSERT_TRUE(run("app = ae.ARApplication:shared_application()\n"
                        "app:add_scene_from_json('a.json', 'main')\n"
                        "scene = app:get_current_scene()"));
        scene = app->get_current_scene();
        ASSERT_NE(scene, nullptr);
        scene->create_default_camera();
    }
    void TearDown() override {
        ARApplicationController::destroy_instance();
        AppScriptTest::TearDown();
        set_world_host(_previous_host);
    }

    // A touchable box of half extent 50 at `position`.
    Entity* add_box(const char* name, const glm::vec3& position) {
        auto* entity = new Entity(name);
        entity->set_touchable(true);
        entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position));
        give_box_mesh(*entity, glm::vec3(-50), glm::vec3(50));
        scene->add_entity(entity);
        return entity;
    }

    WorldTestHost host;
    ARApplicationController* controller = nullptr;
    ARApplication* app = nullptr;
    ARScene* scene = nullptr;

private:
    WorldHost* _previous_host = nullptr;
};

}  // namespace ae::test
