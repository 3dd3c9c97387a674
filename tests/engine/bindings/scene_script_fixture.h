// The application's current scene in a case VM, with the world's test host standing in for the
// running engine: the fixture of the scene module's binding tests.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app_script.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/rendering/pod/pod_file_fixture.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_scene.h"
#include "support/box_mesh.h"
#include "support/sub_mesh_model.h"
#include "support/test_support.h"

namespace ae::test {

class SceneScriptTest : public AppScriptTest {
protected:
    // The results of the Lua call `call` as one text: their count, then each ("2 true 4").
    std::string results(const std::string& call) {
        if (!run("function results_text(...)\n"
                 "    local parts = { tostring(select('#', ...)) }\n"
                 "    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
                 "    return table.concat(parts, ' ')\n"
                 "end\n"
                 "outcome = results_text(" + call + ")")) {
            return "<did not run>";
        }
        return global("outcome");
    }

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

    // A POD model of four animated frames, read from a case folder of its own, listing the clips
    // "5" (frames 0-1) and "walk" (1-2).
    PodRenderComponent* add_pod_model(const char* name) {
        if (!_model_folder) {
            _model_folder = std::make_unique<TempDir>();
            const std::vector<uint8_t> bytes = animated_pod_file();
            _model_folder->write_file("model/animated.pod", std::string(bytes.begin(), bytes.end()));
        }
        ResourceManager::get_instance()->set_base_path(_model_folder->path() + "/");
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        auto* pod = static_cast<PodRenderComponent*>(entity->add_component(COMPONENT_POD_RENDER));
        pod->set_model_path("model");
        pod->set_model_name("animated.pod");
        pod->load_model(nullptr, false, "");
        pod->set_clips({{"5", 0, 1}, {"walk", 1, 2}});
        scene->add_entity(entity);
        return pod;
    }

    // A glTF model with the sub meshes "wheel" (materials "paint" and "rubber") and "door" ("paint").
    GltfRenderComponent* add_gltf_model(const char* name) {
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        GltfRenderComponent* gltf = give_sub_mesh_model(entity);
        scene->add_entity(entity);
        return gltf;
    }

    // The controller's case VM, through which the engine calls script handlers (a load of a folder
    // without an entry script makes it, and fails), with `node` as the global `name` in it.
    ARScriptVM* case_vm_with(ARNode* node, const char* name) {
        if (!_case_folder) _case_folder = std::make_unique<TempDir>();
        if (!controller->get_case_vm()) controller->load_assets_with_path(_case_folder->path() + "/none");
        ARScriptVM* case_vm = controller->get_case_vm();
        if (!case_vm) return nullptr;
        lua_State* case_state = case_vm->get_lua_executor()->get_state();
        tolua_pushusertype(case_state, node, "ae::ARNode");
        lua_setglobal(case_state, name);
        return case_vm;
    }

    WorldTestHost host;
    ARApplicationController* controller = nullptr;
    ARApplication* app = nullptr;
    ARScene* scene = nullptr;

private:
    WorldHost* _previous_host = nullptr;
    std::unique_ptr<TempDir> _model_folder;
    std::unique_ptr<TempDir> _case_folder;
};

}  // namespace ae::test
