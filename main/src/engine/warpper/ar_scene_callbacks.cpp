// The application's scene callbacks: how the application runtime, which holds its scenes as world
// scenes only, builds, shows, steers and deletes script scenes.
#include <glm/matrix.hpp>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/input/gesture_controller.h"
#include "engine/loader/scene_loader.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/warpper/application_fillers.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

// Each scene gets a loader of its own, which it keeps for its batches and clones. Only the first
// scene's progress reaches the platform: it shows a loading screen until the case has a scene.
void add_loaded_scene(ARBaseApplication& app, const std::string& file, const std::string& name,
                      const std::string& config) {
    // The factory makes ARScene objects, which is why the loaded target can be cast down with
    // static_cast further on.
    auto loader = std::make_unique<SceneLoader>([] { return std::make_unique<ARScene>(); });
    if (app.scene_count() == 0) {
        loader->set_progress_callback([](int percent) {
            MapData data;
            data.put_int("progress", percent);
            ArBridge::get_instance()->send_message(AR_MSG_SCENE_LOAD_PROGRESS, data);
        });
    }
    // On failure nothing reaches the application, and the loader, with its progress callback, is
    // destroyed when it leaves scope.
    std::unique_ptr<SceneLoadTarget> loaded = loader->load_scene(file, config);
    if (!loaded) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "scene %s was not added: its file %s did not load\n", name.c_str(),
               file.c_str());
        return;
    }
    // release gives up the unique_ptr's hold, so from here the raw pointer handed to append_scene
    // is the only handle the code keeps on the scene.
    auto* scene = static_cast<ARScene*>(loaded.release());
    app.append_scene(scene);
    scene->set_scene_name(name);
    app.add_scene(name, scene);
    // The loader moves into the scene only after loading and registration are done; the local
    // pointer is left empty and is not used again.
    scene->set_loader(std::move(loader));
    // The platform's interaction configuration, read once the scene is built.
    if (ARApplicationController* controller = ARApplicationController::peek_instance()) {
        scene->get_input_controller()->get_gesture_controller()->load_interaction_config(&controller->environment);
    }
}

}  // namespace

void fill_scene_callbacks(ARBaseApplication& application) {
    SceneCallbacks callbacks;
    callbacks.add_scene = [app = &application](const std::string& file, const std::string& name,
                                               const std::string& config) { add_loaded_scene(*app, file, name, config); };
    // The three flags stay 0 when loading failed or there is no current scene; the message is sent
    // either way, and the application is stopped only after it has gone out.
    callbacks.case_loaded = [app = &application](bool succeeded, int case_id) {
        bool show = false;
        bool imu = false;
        if (succeeded) {
            app->start();
            // start runs before the current scene is read, so the flags come from whatever scene
            // is current once the application has started.
            if (ARScene* scene = app->get_current_scene()) {
                show = scene->get_show_immediately();
                imu = scene->get_imu_relay_ctrl_when_track_lost();
            }
        }
        MapData data;
        data.put_int("case_id", case_id);
        data.put_int("succeeded", succeeded ? 1 : 0);
        data.put_int("show_immediately", show ? 1 : 0);
        data.put_int("imu_relay_ctrl_when_track_lost", imu ? 1 : 0);
        ArBridge::get_instance()->send_message(AR_MSG_CASE_LOADED, data);
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine on_case_loading_complete succeeded： %d \n", succeeded ? 1 : 0);
        if (!succeeded) {
            app->stop();
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "loading case failed, please check the resource package\n");
        }
    };
    callbacks.finish_camera_transition = [app = &application] {
        ARScene* scene = app->get_current_scene();
        // Without a current scene or an active camera nothing happens; otherwise the camera's view
        // override is dropped.
        if (ARCamera* camera = scene ? scene->get_active_camera() : nullptr) camera->clear_view_override();
    };
    callbacks.relocate_scene = [app = &application] {
        if (ARScene* scene = app->get_current_scene()) scene->reset_root_transforms();
    };
    // This destroys the resource manager's single instance and does not touch the application.
    callbacks.release_resources = [] { ResourceManager::destroy_instance(); };
    callbacks.reset_camera_view = [app = &application](bool animated) {
        ARScene* scene = app->get_current_scene();
        ARCamera* camera = scene ? scene->get_active_camera() : nullptr;
        if (!camera) return;
        // The inverse of the camera's stored initial_transform is passed as the view, the same
        // kind of matrix set_scene_camera_view forwards unchanged, so both paths feed
        // set_camera_view alike.
        scene->set_camera_view(glm::inverse(camera->get_property_mat44("initial_transform").to_glm()), animated);
    };
    callbacks.activate_camera = [app = &application](const std::string& name) {
        // As with the other current-scene callbacks, a missing scene turns the call into a no-op.
        if (ARScene* scene = app->get_current_scene()) scene->activite_camera_by_name(name);
    };
    callbacks.announce_interaction_config = [app = &application] {
        if (ARScene* scene = app->get_current_scene()) scene->send_interaction_config();
    };
    callbacks.set_scene_camera_view = [app = &application](const glm::mat4& view, bool animated) {
        if (ARScene* scene = app->get_current_scene()) scene->set_camera_view(view, animated);
    };
    callbacks.abort_scene_loading = [app = &application] {
        if (ARScene* scene = app->get_current_scene()) scene->cancel_loading();
    };
    callbacks.show_scene = [app = &application] {
        if (ARScene* scene = app->get_current_scene()) scene->set_visible_silently(true);
    };
    // The manager may hold world scenes that are no script scenes; those map to none.
    callbacks.to_ar_scene = [](Scene* scene) { return dynamic_cast<ARScene*>(scene); };
    // The pointer is deleted as an ARScene, so it must come from a script scene, such as one
    // returned non-null by to_ar_scene.
    callbacks.delete_scene = [](ARScene* scene) { delete scene; };
    callbacks.set_cull_face = [](bool enabled) {
        // With no engine available the setting is dropped silently.
        if (AREngine* engine = get_ar_engine()) engine->set_cull_face(enabled);
    };
    // Every lambda holds the application's address, so the set must not be used after the
    // application is gone; assigning it replaces any set filled before.
    application.scene_callbacks() = std::move(callbacks);
}

void fill_arapp_scene_callbacks(ARApplication& application) {
    ARAppSceneCallbacks callbacks;
    // These callbacks reach the scene that is current at call time, not the one current when they
    // were filled.
    callbacks.set_guidance_active = [app = &application](bool working) {
        if (ARScene* scene = app->get_current_scene()) scene->set_guidance_working(working);
    };
    callbacks.set_show_button_handler = [app = &application](int handle) {
        if (ARScene* scene = app->get_current_scene()) scene->set_guidance_handler(GUIDANCE_SHOW_BUTTON, handle);
    };
    callbacks.set_hide_button_handler = [app = &application](int handle) {
        if (ARScene* scene = app->get_current_scene()) scene->set_guidance_handler(GUIDANCE_HIDE_BUTTON, handle);
    };
    // A script that set a lost handler takes over the reaction; otherwise the scene hides.
    callbacks.on_tracking_lost = [app = &application] {
        ARScene* scene = app->get_current_scene();
        if (!scene) return;
        // Three outcomes: no entry under key 1 hides the scene; an entry holding -1 does nothing
        // at all, not even hiding; any other handle is invoked if a Lua handler exists.
        auto lost = app->get_tracking_handlers().find(1);
        if (lost == app->get_tracking_handlers().end()) {
            scene->set_visible(false);
        } else if (lost->second != -1 && app->get_lua_handler()) {
            app->get_lua_handler()->invoke_handle(lost->second);
        }
    };
    callbacks.get_cull_face = [] {
        AREngine* engine = get_ar_engine();
        // Without an engine the answer is false, the same as culling turned off.
        return engine != nullptr && engine->get_cull_face();
    };
    // As with the scene callbacks, this assignment replaces the whole set at once.
    application.arapp_scene_callbacks() = std::move(callbacks);
}

}  // namespace ae
