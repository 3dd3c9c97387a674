#include "engine/warpper/ar_scene.h"

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_engine.h"
#include "engine/input/gesture_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/loader/batch/batch.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_loader.h"
#include "engine/log/log.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/application_fillers.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

ARScene::ARScene() { enter_live_wrapper(this, WrapperKind::Scene); }

ARScene::~ARScene() {
    for (const auto& batch : _batches) batch->cancel();
    if (_loader) _loader->cancelled = true;
    leave_live_wrapper(this);
}

void ARScene::apply_settings(const SceneFileSettings& settings) {
    _file_settings = settings;
    _scene_name = settings.name;
    _show_immediately = settings.show_immediately;
    _imu_relay_ctrl_when_track_lost = settings.imu_relay_when_track_lost;
}

Batch* ARScene::get_batch(int number) const {
    for (const auto& batch : _batches) {
        if (int64_t(batch->get_id()) == number) return batch.get();
    }
    return nullptr;
}

void ARScene::add_node_to_batch(int batch, const std::string& parent, const std::shared_ptr<NodeInitialData>& node) {
    if (batch >= 1) {
        if (!get_batch(batch)) _batches.push_back(std::make_shared<Batch>(uint32_t(batch)));
        get_batch(batch)->add_node(parent, node);
    }
    for (const auto& child : node->_children) {
        if (child->_batch_num >= 1) add_node_to_batch(child->_batch_num, node->_name, child);
    }
}

bool ARScene::load_batch(int number, std::function<void(int)> on_result, std::function<void(int)> on_progress) {
    Batch* batch = get_batch(number);
    if (!batch) return false;
    batch->load_to_scene(this, std::move(on_result), std::move(on_progress));
    return true;
}

void ARScene::initialize_offscreen_guidance() {
    for (const auto& batch : _batches) {
        const int found = batch->find_node([](const BatchNode& node) { return node.node && node.node->_is_guidance_target; });
        if (found != -1) _guidance_batch = found;
    }
}

void ARScene::update_guidance_target_from_batch() {
    if (_guidance_batch < 0 || !_guidance_target_name.empty()) return;
    Entity* root = get_root_entity();
    if (Entity* target = root ? root->find_guidance_target() : nullptr) _guidance_target_name = target->get_name();
}

void ARScene::set_loader(std::unique_ptr<SceneLoader> loader) { _loader = std::move(loader); }

void ARScene::cancel_loading() {
    if (_loader) _loader->cancelled = true;
    g_model_load_cancelled.store(true);
}

void ARScene::change_user_interaction(const std::string& option, int value) {
    if (!get_user_interaction_config().set_option(option, value)) return;
    if (option != "disable_accompany" && option != "enable_touch_zone") send_interaction_config();
}

void ARScene::create_physics_world(const ARVec3& gravity) {
    if (_physics_world) return;
    _physics_world = std::make_shared<ARPhysicsWorld>();
    _physics_world->set_gravity(gravity.x, gravity.y, gravity.z);
    _physics_world->init();
}

void ARScene::step_physics(float milliseconds) {
    if (_physics_world) _physics_world->step_simulation(milliseconds);
}

void ARScene::draw_physics_debug() {
    if (_physics_world) _physics_world->debug_draw();
}

void ARScene::set_visible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    ArBridge::get_instance()->send_message(visible ? AR_MSG_MODEL_SHOWN : AR_MSG_MODEL_HIDDEN, MapData());
}

void ARScene::set_camera_view(const glm::mat4& view, bool) { _camera_view = view; }

void ARScene::send_interaction_config() const {
    MapData data;
    get_user_interaction_config().fill_message(data);
    ArBridge::get_instance()->send_message(AR_MSG_INTERACTION_SWITCHES, data);
}

ARNode* ARScene::node_with_name(const std::string& name) {
    Entity* entity = find_entity_by_name(name);
    if (!entity && name == "camera_entity") entity = find_first_camera_entity(PROJECTION_PERSPECTIVE);
    if (!entity) {
        print_log(LEVEL_ERROR, MODULE_DEFAULT, "could not find a node named:%s\n", name.c_str());
        return nullptr;
    }
    return _nodes.node_for(entity);
}

void ARScene::keep_detached_entity(Entity* entity) {
    if (!entity) return;
    for (const auto& kept : _detached_entities) {
        if (kept.get() == entity) return;
    }
    _detached_entities.emplace_back(entity);
}

bool ARScene::take_detached_entity(Entity* entity) {
    for (auto it = _detached_entities.begin(); it != _detached_entities.end(); ++it) {
        if (it->get() != entity) continue;
        it->release();
        _detached_entities.erase(it);
        return true;
    }
    return false;
}

int ARScene::get_guidance_handler(GuidanceState state) const {
    auto found = _guidance_handlers.find(state);
    return found == _guidance_handlers.end() ? -1 : found->second;
}

namespace {

// Each scene gets a loader of its own, which it keeps for its batches and clones. Only the first
// scene's progress reaches the platform: it shows a loading screen until the case has a scene.
void add_loaded_scene(ARBaseApplication& app, const std::string& file, const std::string& name,
                      const std::string& config) {
    auto loader = std::make_unique<SceneLoader>([] { return std::make_unique<ARScene>(); });
    if (app.scene_count() == 0) {
        loader->set_progress_callback([](int percent) {
            MapData data;
            data.put_int("progress", percent);
            ArBridge::get_instance()->send_message(AR_MSG_SCENE_LOAD_PROGRESS, data);
        });
    }
    std::unique_ptr<SceneLoadTarget> loaded = loader->load_scene(file, config);
    if (!loaded) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "scene %s was not added: its file %s did not load\n", name.c_str(),
               file.c_str());
        return;
    }
    auto* scene = static_cast<ARScene*>(loaded.release());
    app.append_scene(scene);
    scene->set_scene_name(name);
    app.add_scene(name, scene);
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
    callbacks.case_loaded = [app = &application](bool succeeded, int case_id) {
        bool show = false;
        bool imu = false;
        if (succeeded) {
            app->start();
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
    callbacks.reset_camera_view = [app = &application](bool animated) {
        if (ARScene* scene = app->get_current_scene()) scene->reset_camera_view(animated);
    };
    callbacks.activate_camera = [app = &application](const std::string& name) {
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
    callbacks.delete_scene = [](ARScene* scene) { delete scene; };
    callbacks.set_cull_face = [](bool enabled) {
        if (AREngine* engine = get_ar_engine()) engine->set_cull_face(enabled);
    };
    // The camera transition, the entity transforms and the resource release belong to parts of
    // the 3D side that do not exist yet; their members stay empty.
    application.scene_callbacks() = std::move(callbacks);
}

void fill_arapp_scene_callbacks(ARApplication& application) {
    ARAppSceneCallbacks callbacks;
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
        auto lost = app->get_tracking_handlers().find(1);
        if (lost == app->get_tracking_handlers().end()) {
            scene->set_visible(false);
        } else if (lost->second != -1 && app->get_lua_handler()) {
            app->get_lua_handler()->invoke_handle(lost->second);
        }
    };
    callbacks.get_cull_face = [] {
        AREngine* engine = get_ar_engine();
        return engine != nullptr && engine->get_cull_face();
    };
    application.arapp_scene_callbacks() = std::move(callbacks);
}

}  // namespace ae
