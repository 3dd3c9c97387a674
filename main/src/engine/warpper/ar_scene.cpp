/*
 * Implements the scene's lifecycle, visibility, per-frame hooks, batches, cameras and physics.
 * Construction registers the scene as a live wrapper and sets up its properties and guidance
 * machine. Destruction tears down physics, batches, loader, wrappers and entities in a fixed
 * order. Visibility changes go through apply_visibility, which messages the platform and forwards
 * the value to the world scene. While loading, nodes are filed into batches by number, and
 * load_batch later starts one. Camera helpers act on the node of the first perspective camera
 * entity.
 */
#include "engine/warpper/ar_scene.h"

#include <cmath>
#include <typeinfo>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/input/compat_version.h"
#include "engine/loader/batch/batch.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_loader.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

ARScene::ARScene() {
    // Leaves the live-wrapper registry again as the destructor's last step.
    enter_live_wrapper(this, WrapperKind::Scene);
    ARScene::declare_properties();
    init_offscreen_fsm();
}

ARScene::~ARScene() {
    _physics_world.reset();
    for (const auto& batch : _batches) batch->cancel();
    // The loader is shared, so it is only flagged here, not reset.
    if (_loader) _loader->cancelled = true;
    // The node base goes after the world scene has deleted the entities: its wrappers go first,
    // while they can still take their callbacks off the live entities.
    release_owned_nodes();
    _pending_nodes.clear();
    // A job still queued on the IO thread deletes its own entities whenever it runs or is dropped.
    _removal_runnable.reset();
    _detached_entities.clear();
    _pending_entities.clear();
    leave_live_wrapper(this);
}

void ARScene::apply_settings(const SceneFileSettings& settings) {
    // Keeps the whole record and copies the fields the getters report; guidance goes through its
    // setter so switching it on builds the quad and resolves the target.
    _file_settings = settings;
    _scene_name = settings.name;
    _show_immediately = settings.show_immediately;
    _imu_relay_ctrl_when_track_lost = settings.imu_relay_when_track_lost;
    set_show_offscreen_guidance(settings.show_offscreen_guidance);
}

void ARScene::pause() { Scene::pause(); }

void ARScene::resume() {
    Scene::resume();
    // Cleared by after_update in the next update, so the re-announcement window lasts one frame.
    _just_resumed = true;
}

void ARScene::take_over(Scene* previous) {
    // Only another ARScene is handled; any other scene leaves both untouched.
    auto* prev = dynamic_cast<ARScene*>(previous);
    if (!prev) return;
    const bool was_visible = prev->_visible;
    // Goes through set_visible, so a visible previous scene reports 202; when it was hidden, this
    // scene's visibility stays as it is.
    prev->set_visible(false);
    if (!was_visible) return;
    _show_immediately = true;
    set_visible(true);
}

void ARScene::set_visible(bool visible) { apply_visibility(visible, true); }

void ARScene::set_visible_silently(bool visible) { apply_visibility(visible, false); }

void ARScene::apply_visibility(bool visible, bool announce_change) {
    // The platform hides its own overlays while the app is in the background; after a resume it
    // needs to hear again that the scene shows.
    if (_just_resumed && visible && _visible) ArBridge::get_instance()->send_message(AR_MSG_MODEL_SHOWN, MapData());
    // E.g. hidden to shown with announce_change sends 201 and logs; set_visible_silently only
    // logs.
    if (visible != _visible) {
        if (announce_change) {
            ArBridge::get_instance()->send_message(visible ? AR_MSG_MODEL_SHOWN : AR_MSG_MODEL_HIDDEN, MapData());
        }
        print_log(LEVEL_DEBUG, MODULE_DEFAULT, visible ? "lostbug model appear" : "lostbug model disapper");
    }
    _visible = visible;
    // The world scene gets the value on every call, whether or not it changed.
    if (WorldScene* world_scene = get_world_scene()) world_scene->set_visible(visible);
}

void ARScene::update(int milliseconds) {
    // Accompany runs only while a target is picked and the disable_accompany switch is 0.
    if (get_user_interaction_config().disable_accompany == 0 && _accompany_active) update_accompany();
    if (_offscreen_guidance_enabled) update_offscreen_guidance(milliseconds);
    // Runs before the script handler, so a set_visible(true) from the handler no longer
    // re-announces after a resume.
    after_update();
    const int id = _named_handlers["update"];
    // The "update" entry is seeded with -1, so the lookup never inserts and -1 means no script
    // function.
    if (id == -1) return;
    ARApplicationController* controller = ARApplicationController::peek_instance();
    if (LuaHandler* handler = controller ? controller->get_lua_handler() : nullptr) {
        handler->invoke_lua_callback(id, "i", milliseconds);
    }
}

void ARScene::late_update() { check_observers(); }

ARCamera* ARScene::get_active_camera() {
    Entity* entity = find_first_camera_entity(PROJECTION_PERSPECTIVE);
    // Null also when that entity's node is not an ARCamera.
    return entity ? dynamic_cast<ARCamera*>(node_for_entity(entity)) : nullptr;
}

float ARScene::get_camera_pitch_angle() {
    ARCamera* camera = get_active_camera();
    if (!camera || !camera->get_entity()) return 0.0f;
    // The inverse view is camera-to-world; its third column is the camera's +z axis, and the
    // camera looks along -z, hence the negation.
    const glm::mat4 world = glm::inverse(camera->get_property_mat44("view_matrix").to_glm());
    const glm::vec3 forward = glm::normalize(-glm::vec3(world[2]));
    // Cases made before the reference version measured height along z.
    const bool z_up = compare_versions(Constants::compatible_version, Constants::lumivo_version) < 0;
    const float up = z_up ? forward.z : forward.y;
    const float level = z_up ? std::sqrt(forward.x * forward.x + forward.y * forward.y)
                             : std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // A camera looking straight up or down has no pitch a drag could follow; the inverse of its
    // view leaves a rounding residue in `level` that must not read as almost 90 degrees.
    if (level <= std::fabs(up) * 1.0e-5f) return 0.0f;
    // 57.29578 converts radians to degrees; e.g. up 0.5 and level 0.866 give atan(0.577) ≈ 0.5236
    // rad ≈ 30 degrees.
    const float angle = std::atan(up / level) * 57.29578f;
    // A NaN angle fails both comparisons and reads as 0.
    return angle > -90.0f && angle < 90.0f ? angle : 0.0f;
}

Batch* ARScene::get_batch(int number) const {
    for (const auto& batch : _batches) {
        // Linear scan; the id is widened so the comparison with a signed number is exact, and
        // negative numbers never match.
        if (int64_t(batch->get_id()) == number) return batch.get();
    }
    return nullptr;
}

void ARScene::add_node_to_batch(int batch, const std::string& parent, const std::shared_ptr<NodeInitialData>& node) {
    // Numbers below 1 mean the node is not batched, but its children are still visited.
    if (batch >= 1) {
        // The first node bringing a new number creates its batch, so _batches keeps first-seen
        // order.
        if (!get_batch(batch)) _batches.push_back(std::make_shared<Batch>(uint32_t(batch)));
        get_batch(batch)->add_node(parent, node);
    }
    for (const auto& child : node->_children) {
        // Children with a number below 1 are not visited, so batched descendants under them are
        // never filed.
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
        // Every result other than -1 overwrites, so the last batch in the list holding a target
        // wins.
        if (found != -1) _guidance_batch = found;
    }
    // Runs whether or not any batch held a target.
    refresh_offscreen_guidance_target();
}

void ARScene::update_guidance_target_from_batch() {
    if (_guidance_batch < 0) return;
    retry_offscreen_guidance_target();
    // The root's subtree is searched by marker only when the retry left no name.
    if (!_guidance_target_name.empty()) return;
    Entity* root = get_root_entity();
    if (Entity* target = root ? root->find_guidance_target() : nullptr) _guidance_target_name = target->get_name();
}

void ARScene::set_loader(std::unique_ptr<SceneLoader> loader) { _loader = std::move(loader); }

void ARScene::cancel_loading() {
    if (_loader) _loader->cancelled = true;
    // The global flag is process-wide, so it stops model reading for every loader, not just this
    // scene's.
    g_model_load_cancelled.store(true);
}

void ARScene::create_physics_world(const ARVec3& gravity) {
    if (_physics_world) return;
    _physics_world = std::make_shared<ARPhysicsWorld>();
    // Gravity is set before init.
    _physics_world->set_gravity(gravity.x, gravity.y, gravity.z);
    _physics_world->init();
}

void ARScene::step_physics(float milliseconds) {
    if (_physics_world) _physics_world->step_simulation(milliseconds);
}

void ARScene::draw_physics_debug() {
    if (_physics_world) _physics_world->debug_draw();
}

void ARScene::set_camera_view(const glm::mat4& view, bool animated) {
    ARCamera* camera = get_active_camera();
    if (!camera) return;
    if (animated) {
        // Animated over 200 ms instead of writing the view matrix at once.
        camera->set_view_override(ARMat44(view), 200);
    } else {
        camera->set_property_mat44("view_matrix", ARMat44(view));
    }
}

void ARScene::activite_camera_by_name(const std::string& name) {
    Entity* entity = find_entity_by_name(name);
    if (!entity) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "activite_camera_by_name error : can not find node name : %s\n", name.c_str());
        return;
    }
    CameraComponent* camera = entity->get_camera();
    if (!camera) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "activite_camera_by_name error : node %s is not a camera node\n", name.c_str());
        return;
    }
    ARCamera* active = get_active_camera();
    Entity* active_entity = active ? active->get_entity() : nullptr;
    // The previous camera is disabled before the new one is enabled, so naming the active camera
    // itself leaves it enabled.
    if (CameraComponent* previous = active_entity ? active_entity->get_camera() : nullptr) previous->enabled = false;
    camera->enabled = true;
}

int ARScene::get_guidance_handler(GuidanceState state) const {
    auto found = _guidance_handlers.find(state);
    return found == _guidance_handlers.end() ? -1 : found->second;
}

void ARScene::set_offscreen_guidance_target(const std::string& name) {
    Entity* root = get_root_entity();
    // A missing root gives null and takes the logging path, keeping the target that was held.
    Entity* entity = root ? root->mark_guidance_target(name) : nullptr;
    if (!entity) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "set_offscreen_guidance_target: can not find the node :%s \n", name.c_str());
        return;
    }
    hold_guidance_target(entity);
}

}  // namespace ae
