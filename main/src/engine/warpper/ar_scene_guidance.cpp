// The script scene's off-screen guidance: while the target's box lies outside the perspective
// camera's view, a small quad on the edge of the orthographic view points towards it, and the
// scripts hear of each change between "show" and "hide" once, through a two-state machine.
#include <cmath>
#include <memory>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/log/log.h"
#include "engine/rendering/geometry/frustum.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/resource/builtin_primitives.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

constexpr const char* k_guidance_entity_name = "__offscreen_guidance_entity__";
constexpr int k_builtin_quad = 2;
constexpr int k_guidance_shading_model = 8;
// The box of a moving target is measured again once this much time has gathered.
constexpr int k_box_refresh_ms = 301;

BaseComponent* first_or_added(Entity& entity, int type) {
    BaseComponent* component = entity.find_component(type);
    return component ? component : entity.add_component(type);
}

void hide(Entity* entity) {
    if (entity) entity->set_visible(false);
}

}  // namespace

void ARScene::init_offscreen_fsm() {
    _guidance_machine.set(StateMachine::State(GUIDANCE_HIDE_BUTTON));
    // Each transition calls the handler of the state it enters, then replaces the top with it.
    _guidance_machine.on(GUIDANCE_HIDE_BUTTON, GUIDANCE_SHOW_BUTTON) = [this](const std::vector<std::string>&) {
        call_offscreen_guidance_handler(GUIDANCE_SHOW_BUTTON);
        _guidance_machine.set(StateMachine::State(GUIDANCE_SHOW_BUTTON));
    };
    _guidance_machine.on(GUIDANCE_SHOW_BUTTON, GUIDANCE_HIDE_BUTTON) = [this](const std::vector<std::string>&) {
        call_offscreen_guidance_handler(GUIDANCE_HIDE_BUTTON);
        _guidance_machine.set(StateMachine::State(GUIDANCE_HIDE_BUTTON));
    };
}

void ARScene::post_offscreen_guidance_event(int event) {
    _guidance_machine.command(StateMachine::State(event));
    _guidance_shown = event == GUIDANCE_SHOW_BUTTON;
}

void ARScene::call_offscreen_guidance_handler(int state) {
    auto found = _guidance_handlers.find(state);
    if (found == _guidance_handlers.end() || found->second == -1) return;
    ARApplicationController* controller = ARApplicationController::peek_instance();
    if (LuaHandler* handler = controller ? controller->get_lua_handler() : nullptr) handler->invoke_handle(found->second);
}

Entity* ARScene::get_guidance_target() const { return _guidance_target.lock().get(); }

Entity* ARScene::get_guidance_entity() const { return _guidance_entity.lock().get(); }

void ARScene::hold_guidance_target(Entity* entity) {
    _guidance_target = entity ? entity->get_weak_ptr() : std::weak_ptr<Entity>();
    _guidance_has_target = entity != nullptr;
    if (entity) _guidance_target_box = entity->calculate_bounds(false);
}

void ARScene::resolve_offscreen_guidance_target() {
    Entity* root = get_root_entity();
    Entity* entity = root ? root->find_guidance_target() : nullptr;
    if (!entity && _guidance_batch >= 0) {
        // The target is expected to come with its batch.
        hold_guidance_target(nullptr);
        return;
    }
    hold_guidance_target(entity ? entity : root);
}

void ARScene::refresh_offscreen_guidance_target() { resolve_offscreen_guidance_target(); }

void ARScene::retry_offscreen_guidance_target() {
    if (_guidance_batch >= 0 && !get_guidance_target()) resolve_offscreen_guidance_target();
}

void ARScene::set_show_offscreen_guidance(bool enabled) {
    _offscreen_guidance_enabled = enabled;
    if (!enabled) {
        hide(get_guidance_entity());
        post_offscreen_guidance_event(GUIDANCE_HIDE_BUTTON);
        return;
    }
    // The quad is held weakly: a script may have removed it by name, and then it is made again.
    if (!get_guidance_entity()) build_offscreen_guidance_entity();
    _guidance_timer_ms = k_box_refresh_ms;
    resolve_offscreen_guidance_target();
}

void ARScene::build_offscreen_guidance_entity() {
    WorldScene* world_scene = get_world_scene();
    Entity* camera_entity = find_first_camera_entity(PROJECTION_ORTHOGRAPHIC);
    auto* camera = dynamic_cast<ARCamera*>(camera_entity ? node_for_entity(camera_entity) : nullptr);
    if (!world_scene || !camera) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "offscreen guidance: the scene has no orthographic camera to place it\n");
        return;
    }
    Entity* entity = world_scene->create_entity(k_guidance_entity_name);
    _guidance_entity = entity->get_weak_ptr();
    if (auto* render = static_cast<MeshRenderComponent*>(first_or_added(*entity, COMPONENT_MESH_RENDER))) {
        if (BuiltinPrimitives* primitives = ResourceManager::get_instance()->get_builtin_primitives()) {
            render->set_mesh(primitives->get_mesh(k_builtin_quad), true);
        }
        auto material = std::make_shared<NyxaMaterial>();
        // The name selects the database's program that draws the wedge.
        material->set_name("off_sceen_guidance");
        material->set_shading_model(k_guidance_shading_model);
        material->set_texture(GpuTextureRef(), "s_texColor");
        render->material = material;
    }
    first_or_added(*entity, COMPONENT_HUD);
    first_or_added(*entity, COMPONENT_TRANSFORM);
    entity->set_touchable(false);
    // Only the frame step places the quad; until it has, there is nowhere sensible to show it.
    entity->set_visible(false);

    const ARVec2 view = camera->get_ortho_size();
    const float size = view.x / 15.0f;
    _guidance_rect.top = view.y * 0.5f - 2.5f * size;
    _guidance_rect.bottom = 4.5f * size - view.y * 0.5f;
    _guidance_rect.left = 0.45f * size - view.x * 0.5f;
    _guidance_rect.right = view.x * 0.5f - 0.45f * size;
    const glm::vec2 corners[4] = {{_guidance_rect.left, _guidance_rect.top},
                                  {_guidance_rect.right, _guidance_rect.top},
                                  {_guidance_rect.left, _guidance_rect.bottom},
                                  {_guidance_rect.right, _guidance_rect.bottom}};
    _guidance_rect.degenerate = false;
    for (int i = 0; i < 4; ++i) {
        const float length = std::sqrt(corners[i].x * corners[i].x + corners[i].y * corners[i].y);
        // A view too small for a corner direction leaves no edge to choose: the quad stays hidden.
        if (!(length > 0.0f) || !std::isfinite(length)) _guidance_rect.degenerate = true;
        _guidance_rect.corner_dirs[i] = length > 0.0f ? corners[i] / length : glm::vec2(0.0f);
    }
    if (TransformComponent* transform = entity->get_transform()) transform->scale = glm::vec3(0.9f * size, 1.0f, size);
}

void ARScene::update_offscreen_guidance(int milliseconds) {
    if (!_offscreen_guidance_enabled || !_guidance_working || !_guidance_has_target) return;
    Entity* target = get_guidance_target();
    // A removed target has let its weak reference go: it is forgotten, as one hidden is not.
    if (!target || target->is_removed() || !target->is_visible()) {
        hide(get_guidance_entity());
        post_offscreen_guidance_event(GUIDANCE_HIDE_BUTTON);
        if (!target || target->is_removed()) hold_guidance_target(nullptr);
        return;
    }
    if (_guidance_timer_ms >= k_box_refresh_ms) {
        _guidance_timer_ms = 0;
        _guidance_target_box = target->calculate_bounds(false);
    }
    _guidance_timer_ms += milliseconds;

    CameraComponent* camera = find_active_camera(PROJECTION_PERSPECTIVE);
    if (!camera) return;
    const glm::mat4 view = camera->get_view_matrix();
    const Frustum frustum(camera->get_projection_matrix() * view);
    const glm::vec3 c = _guidance_target_box.center;
    const glm::vec3 e = _guidance_target_box.half_extents;
    const glm::vec3 corners[8] = {{c.x - e.x, c.y + e.y, c.z - e.z}, {c.x - e.x, c.y + e.y, c.z + e.z},
                                  {c.x + e.x, c.y + e.y, c.z - e.z}, {c.x + e.x, c.y + e.y, c.z + e.z},
                                  {c.x - e.x, c.y - e.y, c.z - e.z}, {c.x - e.x, c.y - e.y, c.z + e.z},
                                  {c.x + e.x, c.y - e.y, c.z - e.z}, {c.x + e.x, c.y - e.y, c.z + e.z}};
    bool beyond_far = true;
    for (const glm::vec3& corner : corners) {
        if (frustum.get_far_plane().signed_distance(corner) > 0.0f) {
            beyond_far = false;
            break;
        }
    }
    const bool outside = frustum.is_box_outside(c.x, c.y, c.z, e.x, e.y, e.z);
    post_offscreen_guidance_event(beyond_far || outside ? GUIDANCE_SHOW_BUTTON : GUIDANCE_HIDE_BUTTON);
    Entity* quad = get_guidance_entity();
    if (!outside || beyond_far || _guidance_rect.degenerate) {
        hide(quad);
        return;
    }
    place_guidance_quad(view * glm::vec4(c, 1.0f), quad);
}

void ARScene::place_guidance_quad(const glm::vec4& eye, Entity* quad) {
    const glm::vec3 n = glm::normalize(glm::vec3(eye));
    // Straight ahead or straight behind the camera the target has no direction on the screen
    // plane: the quad keeps its last pose and visibility.
    if (std::fabs(-n.z - 1.0f) < 0.001f) return;
    const float planar = std::sqrt(n.x * n.x + n.y * n.y);
    if (!(planar > 1.0e-6f)) return;
    const glm::vec2 d(n.x / planar, n.y / planar);

    const GuidanceRect& rect = _guidance_rect;
    const float a = std::acos(glm::clamp(d.x, -1.0f, 1.0f));
    double t = 0.0;
    if (d.y >= 0.0f) {
        if (a <= std::acos(rect.corner_dirs[1].x)) {
            t = double(rect.right) / d.x;
        } else if (a < std::acos(rect.corner_dirs[0].x)) {
            t = double(rect.top) / d.y;
        } else {
            t = double(rect.left) / d.x;
        }
    } else {
        if (a <= std::acos(rect.corner_dirs[3].x)) {
            t = double(rect.right) / d.x;
        } else if (a < std::acos(rect.corner_dirs[2].x)) {
            t = double(rect.bottom) / d.y;
        } else {
            t = double(rect.left) / d.x;
        }
    }
    const glm::vec3 position(float(d.x * t), float(d.y * t), 10000.0f);
    const float alpha = std::acos(glm::clamp(-d.y, -1.0f, 1.0f));
    const float phi = d.x < 0.0f ? -alpha : alpha;
    // Degrees and back with the single-precision constants, adding a half turn so the arrow
    // points away from the view centre.
    const float theta = (phi * 57.29578f + 180.0f) * 0.017453292f;
    const double h = double(theta) * 0.5;
    const float cos_h = float(std::cos(h));
    const float sin_h = float(std::sin(h));
    constexpr float k = 0.70710677f;
    // A quarter turn about x, then the turn theta about the view axis.
    const glm::quat rotation(k * cos_h, k * cos_h, k * sin_h, k * sin_h);

    TransformComponent* transform = quad ? quad->get_transform() : nullptr;
    if (!transform) return;
    transform->position = position;
    transform->rotation = rotation;
    quad->set_visible(true);
}

}  // namespace ae
