/*
 * Builds the scene's entity tree from parsed node data. build_node_of_type picks a builder from a
 * table indexed by the node's type, and nearly every builder begins with common_builder. That call
 * makes the entity, applies the shared flags, transform and HUD layout, then builds the node's
 * children through build_node_of_type again and binds them under it. The type-specific builders
 * then add what their kind needs: a camera, a light, a built-in primitive mesh carrying the node's
 * materials, particles, frame animation, a web-view texture, an input button, or a POD or glTF
 * model child. The loader's cancelled flag is checked on entry and between children, so a
 * cancelled load stops making entities part way through.
 */
#include "engine/loader/node_builders.h"

#include <cmath>
#include <map>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <GLES3/gl3.h>

#include "engine/base/math/ar_quat.h"
#include "engine/input/button.h"
#include "engine/input/input_controller.h"
#include "engine/loader/texture_fit.h"
#include "engine/loader/case_paths.h"
#include "engine/loader/gltf_model_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/pod_model_setup.h"
#include "engine/loader/scene_load_target.h"
#include "engine/loader/scene_loader.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/rendering/resource-manager/texture_create_info.h"
#include "engine/rendering/resource-manager/texture_files.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/light_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/particle_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/transform_component.h"

namespace ae {
namespace {

// Ids passed to the built-in primitives' get_mesh.
enum Primitive { PRIMITIVE_CUBE = 1, PRIMITIVE_QUAD = 2, PRIMITIVE_SPHERE = 3, PRIMITIVE_SKYBOX = 4, PRIMITIVE_CANVAS = 5 };

constexpr int k_digit_count = 10;

// Reuses a component of the type if the entity already has one, so a builder never adds a second.
// The result can be null, and callers check it. The cast assumes the type id matches T.
template <typename T>
T* get_or_add(Entity& entity, int type) {
    BaseComponent* component = entity.find_component(type);
    if (!component) component = entity.add_component(type);
    return static_cast<T*>(component);
}

// Three angles in degrees about x, y and z: q = qx * qy * qz.
glm::quat euler_rotation(const ARVec3& degrees) {
    // Zero angles are skipped. For example, (90, 0, 0) gives a single 90-degree turn about x.
    // Because the product is qx * qy * qz, the z turn is the first applied to a vector.
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    const float angles[3] = {degrees.x, degrees.y, degrees.z};
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        if (angles[i] != 0.0f) q = q * glm::angleAxis(glm::radians(angles[i]), axes[i]);
    }
    return q;
}

void set_interaction_values(const Entity& entity, const NodeInitialData& node) {
    EntityInteractionInfo* info = EntityInteractionInfo::get_instance();
    // The touch zone is converted to float before its address is passed. All three values are
    // stored under the entity's name.
    const float zone = float(node._touch_zone);
    info->set_value(entity.get_name(), "touch_zone_radius", &zone);
    info->set_value(entity.get_name(), "min_scale", &node._min_scale);
    info->set_value(entity.get_name(), "max_scale", &node._max_scale);
}

void set_transform(Entity& entity, const NodeInitialData& node) {
    auto* transform = get_or_add<TransformComponent>(entity, COMPONENT_TRANSFORM);
    if (!transform) return;
    // Each live value is written together with its initial_* copy, so the loaded pose is kept
    // beside the live one. update_transform(0.0f) then refreshes the entity from the new values.
    transform->position = transform->initial_position = node._position.to_glm();
    transform->scale = transform->initial_scale = node._scale.to_glm();
    transform->rotation = transform->initial_rotation = euler_rotation(node._rotation);
    entity.update_transform(0.0f);
}

void set_hud(Entity& entity, SceneLoadTarget& scene, const NodeInitialData& node) {
    const HudDisplayDesc& display = node._hud_display;
    const HudElementDesc& element = node._hud_element;
    // A node with neither description gets no HUD component.
    if (!display.present && !element.present) return;
    auto* hud = get_or_add<HudComponent>(entity, COMPONENT_HUD);
    if (!hud) return;
    entity.ignore_parent = true;
    const Scene& world = scene.get_world();
    // The screen camera spans -width..width and -height..height; the layout works in its units, so it
    // takes the same half extents a size change later hands it, and an element is drawn over the
    // very pixels its margins and ratios name (and a widget where it takes touches).
    hud->set_screen_size(world.get_width(), world.get_height());
    if (display.present) {
        hud->display = true;
        hud->set_screen_position(float(display.margin_left), float(display.margin_top));
        hud->set_depth(float(display.depth_position));
        if (display.has_screen_ratio) {
            hud->screen_ratio = true;
            hud->set_scale_screen_ratio(float(display.screen_width_ratio), float(display.screen_height_ratio));
            hud->object_width = display.object_width_px;
            hud->object_height = display.object_height_px;
            hud->set_keep_aspect(display.keep_aspect_ratio);
        }
    }
    // When both descriptions are present, the element's position, depth and ratio calls come after
    // the display's.
    if (element.present) {
        // An element's margins place its top-left corner, in its parent element when it has one,
        // so that widgets built of nested elements (a joystick's knob in its base) line up.
        hud->element = true;
        hud->left_top_anchor = true;
        hud->set_screen_position(float(element.margin_left), float(element.margin_top));
        hud->set_depth(float(element.depth_position));
        if (element.has_ratio) {
            hud->screen_ratio = true;
            hud->set_scale_screen_ratio(float(element.width_ratio), float(element.height_ratio));
            hud->object_width = element.width_px;
            hud->object_height = element.height_px;
            hud->set_keep_aspect(element.keep_aspect_ratio);
        }
    }
}

bool is_hud_element(const Entity& entity) {
    const auto* hud = static_cast<const HudComponent*>(entity.get_hud());
    return hud && hud->element;
}

Entity* common_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    // Null is returned only when the load is cancelled before the entity is made.
    if (loader.cancelled) return nullptr;
    auto* entity = new Entity(node._name);
    entity->set_visible(node._visible);
    entity->set_transparent(node._transparent_object != 0);
    // The record flag is the inverse of the node's value: set unless _record is 1.
    entity->set_record_flag(node._record != 1);
    entity->set_touchable(node._touchable);
    entity->set_balance_out_imu(node._balance_out_imu);
    entity->set_cast_shadow(node._all_drop_shadow);
    entity->set_receive_shadow(node._all_receive_shadow);
    set_interaction_values(*entity, node);
    entity->set_billboard_kind(node._billboard);
    set_transform(*entity, node);
    set_hud(*entity, scene, node);
    if (node._is_guidance_target) entity->mark_guidance_target(node._guidance_node_name);
    // A cancel that arrives while children are being built breaks the loop, and the partly filled
    // entity is still returned.
    if (node._children.empty() || loader.cancelled) return entity;
    BindingComponent* binding = entity->ensure_binding();
    for (const auto& child : node._children) {
        if (loader.cancelled) break;
        // Children whose type has no builder, or whose batch number is non-zero, are skipped here.
        if (child->_type > NODE_LAST_BUILDABLE || child->_batch_num != 0) continue;
        child->complete();
        Entity* built = build_node_of_type(scene, *child, loader);
        if (built && binding) binding->add_child(built);
        // Weight is reported for every child attempted, even when its builder gave null, such as
        // not_built kinds.
        loader.report_status(LoadingStatus::node_built, SceneLoader::node_weight(child->_type));
    }
    return entity;
}

// Every entity given a mesh this way points at the node's own material pointers. The ten digits of
// a digit display therefore all carry the same material.
void give_mesh(Entity& entity, NodeInitialData& node, int primitive) {
    auto* render = get_or_add<MeshRenderComponent>(entity, COMPONENT_MESH_RENDER);
    if (!render) return;
    render->set_mesh(ResourceManager::get_instance()->get_builtin_primitives()->get_mesh(primitive), true);
    render->gl_material = node._gl_material;
    render->material = node._material;
}

Entity* camera_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    entity->ignore_parent = true;
    entity->set_visible(node._visible);
    if (auto* camera = get_or_add<CameraComponent>(*entity, COMPONENT_CAMERA)) {
        camera->enabled = true;
        camera->set_perspective(node._fov, node._z_near, node._z_far);
        camera->bloom_blur_radius = node._bloom_blur_radius;
    }
    // Without a given view matrix, the camera sits at the default distance on +z, looks at the
    // origin and has +y up. The world matrix is the inverse of the view, and it becomes the
    // transform's initial matrix afterwards.
    const glm::mat4 view = node._has_view_matrix
                               ? node._view_matrix.to_glm()
                               : glm::lookAt(glm::vec3(0, 0, Constants::default_camera_distance), glm::vec3(0.0f),
                                             glm::vec3(0, 1, 0));
    entity->set_world_matrix(glm::inverse(view));
    if (TransformComponent* transform = entity->get_transform()) transform->set_initial_matrix(entity->get_world_matrix());
    return entity;
}

// Type 6 (ambientLight) and any unlisted type fall to Ambient.
uint8_t light_kind(int type) {
    switch (type) {
        case NODE_DIRECT_LIGHT:
            return uint8_t(LightType::Directional);
        case NODE_POINT_LIGHT:
            return uint8_t(LightType::Point);
        case NODE_SPOT_LIGHT:
            return uint8_t(LightType::Spot);
        case NODE_HEMISPHERE_LIGHT:
            return uint8_t(LightType::Hemisphere);
        case NODE_ENV_LIGHT:
            return uint8_t(LightType::SphericalHarmonics);
        default:
            return uint8_t(LightType::Ambient);
    }
}

Entity* light_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    // Such a node gets no entity and no children, because this return comes before common_builder.
    if (node._type == NODE_UNNAMED_LIGHT) return nullptr;
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    entity->ignore_parent = true;
    if (auto* light = get_or_add<LightComponent>(*entity, COMPONENT_LIGHT)) {
        LightParams& p = light->params;
        p.type = light_kind(node._type);
        p.color[0] = node._color.x;
        p.color[1] = node._color.y;
        p.color[2] = node._color.z;
        p.color[3] = 1.0f;
        p.direction[0] = node._light_direction.x;
        p.direction[1] = node._light_direction.y;
        p.direction[2] = node._light_direction.z;
        p.intensity = node._light_intensity;
        p.decay = node._light_decay;
        p.range = float(node._light_range);
        p.spot_angle = float(node._light_angle);
        // Angles are in degrees: a 60-degree spot gives spot_cos 0.5.
        p.spot_cos = std::cos(glm::radians(p.spot_angle));
        p.penumbra = node._light_penumbra;
        // The inner cone narrows with the penumbra. For example, penumbra 0.25 at 60 degrees gives
        // cos(45 degrees), about 0.707.
        p.penumbra_cos = std::cos(glm::radians((1.0f - p.penumbra) * p.spot_angle));
        p.cast_shadow = node._cast_shadow;
        light->enabled = !node._close_light;
        if (node._type == NODE_HEMISPHERE_LIGHT) {
            p.ground_color[0] = node._ground_color.x;
            p.ground_color[1] = node._ground_color.y;
            p.ground_color[2] = node._ground_color.z;
        }
        if (node._type == NODE_ENV_LIGHT) std::copy(node._env_color.begin(), node._env_color.end(), p.spherical_harmonics);
        if (TransformComponent* transform = entity->get_transform()) {
            transform->rotation = quaternion_from_direction(node._light_direction).to_glm();
        }
        light->init_shadow();
    }
    // These lights face the origin from the negated direction; a direction of (0, 0, -1) puts the
    // eye at (0, 0, 1).
    if (node._type == NODE_DIRECT_LIGHT || node._type == NODE_HEMISPHERE_LIGHT) {
        const glm::vec3 eye = -node._light_direction.to_glm();
        entity->set_world_matrix(glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0, 1, 0)));
    }
    return entity;
}

Entity* group_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    return common_builder(scene, node, loader);
}

Entity* plane_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    // The HUD layout is computed even when the plane gets no mesh.
    if (auto* hud = static_cast<HudComponent*>(entity->get_hud())) hud->update(0.0f);
    // A plane gets a mesh only when its material has textures; HUD elements use the canvas
    // primitive, others the quad.
    if (!node._material || node._material->get_textures().empty()) return entity;
    give_mesh(*entity, node, is_hud_element(*entity) ? PRIMITIVE_CANVAS : PRIMITIVE_QUAD);
    return entity;
}

// One instantiation for each primitive id used in the builder table.
template <int primitive>
Entity* primitive_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (entity) give_mesh(*entity, node, primitive);
    return entity;
}

Entity* digit_display_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    BindingComponent* binding = entity->ensure_binding();
    // Makes ten children named billboard_0 to billboard_9, at x = 0 to 9 in the parent's space,
    // each a quad. A digit is deleted when there is no binding to hold it.
    for (int i = 0; i < k_digit_count; ++i) {
        auto* digit = new Entity("billboard_" + std::to_string(i));
        if (auto* transform = get_or_add<TransformComponent>(*digit, COMPONENT_TRANSFORM)) {
            transform->position = transform->initial_position = glm::vec3(float(i), 0.0f, 0.0f);
        }
        give_mesh(*digit, node, PRIMITIVE_QUAD);
        if (binding) {
            binding->add_child(digit);
        } else {
            delete digit;
        }
    }
    return entity;
}

Entity* particle_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    // The particle system is made only for a non-empty path that stays inside the case. Its file
    // is the resource base path, then "/", then that path.
    if (!entity || node._particle_path.empty() || !path_stays_in_case(node._particle_path, "particle")) return entity;
    if (auto* particles = get_or_add<ParticleComponent>(*entity, COMPONENT_PARTICLE)) {
        particles->create_particle_system(ResourceManager::get_instance()->get_base_path() + "/" + node._particle_path);
    }
    return entity;
}

// The frames' timing: a frame rate of 0 or more wins, then an interval of 0 or more, else the
// (negative) rate as given.
FrameRendererParam frame_params(const FramePictureDesc& frames) {
    FrameRendererParam params;
    params.set("start_number", frames.start_number);
    params.set("end_number", frames.end_number);
    params.set("buffer_volume", frames.buffer_volume);
    // For example, fps -1 with interval 40 sets frame_interval 40, while fps -1 with interval -1
    // sets fps -1.
    if (frames.fps >= 0) {
        params.set("fps", frames.fps);
    } else if (frames.frame_interval >= 0) {
        params.set("frame_interval", frames.frame_interval);
    } else {
        params.set("fps", frames.fps);
    }
    // pre_load is passed only when it is 0 or more.
    if (frames.pre_load >= 0) params.set("pre_load", frames.pre_load);
    return params;
}

Entity* frame_picture_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    auto* frames = get_or_add<FramePictureComponent>(*entity, COMPONENT_FRAME_PICTURE);
    // The mesh is given before the description is checked, so the node is drawn even when it has
    // no frame animation.
    give_mesh(*entity, node, is_hud_element(*entity) ? PRIMITIVE_CANVAS : PRIMITIVE_QUAD);
    const FramePictureDesc& desc = node._frame_picture;
    if (!frames || !desc.present || !path_stays_in_case(desc.path, "picture")) return entity;
    // A missing dot is added: "png" becomes ".png", ".png" stays as it is, and an empty extension
    // stays empty.
    const std::string extension =
        desc.extension.empty() || desc.extension[0] == '.' ? desc.extension : "." + desc.extension;
    const FrameRendererParam params = frame_params(desc);
    frames->configure(&params, desc.path + extension);
    return entity;
}

// The page's picture arrives later under the texture's name; until then a 1 x 1 texture of that
// name stands in, so the web-view updates find both textures by it.
Entity* webview_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    give_mesh(*entity, node, is_hud_element(*entity) ? PRIMITIVE_CANVAS : PRIMITIVE_QUAD);
    const std::string name = entity->get_name() + "_webview_texture";
    // Registers a texture resource under the web-view texture's name, before the GPU texture of
    // the same name is made.
    ResourceManager::get_instance()->get_resource<Texture>(name, 1);
    GpuTextureRef texture;
    // Without a resource system the texture stays empty, and the material is given that empty
    // reference.
    if (NyxaResourceSystem* resources = NyxaResourceSystem::get_instance()) {
        TextureCreateInfo info;
        info.format = gfx::TextureFormat::RGBA8;
        info.width = info.height = info.depth = 1;
        info.flags = gl_filters_to_sampler_flags(GL_LINEAR, GL_LINEAR);
        texture = resources->create_texture(HashedName(name.c_str()), info);
    }
    if (node._material) node._material->set_texture(texture, "s_texColor");
    return entity;
}

// The hit rectangle follows the HUD settings: the element's size (else the display's), fitted to
// the texture's aspect when asked, at the element's margins.
void set_button_region(Button& button, const Entity& entity, const NodeInitialData& node) {
    const HudElementDesc& element = node._hud_element;
    const HudDisplayDesc& display = node._hud_display;
    glm::vec2 size(0.0f);
    bool height_relative = false;
    // Element ratios are used first, then the display's; with neither, the size stays 0 by 0.
    // fit_to_texture_aspect also sets height_relative, which the region receives only for an
    // aspect-keeping element.
    if (element.present) {
        size = glm::vec2(float(element.width_ratio), float(element.height_ratio));
        if (element.keep_aspect_ratio) size = fit_to_texture_aspect(&entity, height_relative, size.x, size.y);
    } else if (display.present) {
        size = glm::vec2(float(display.screen_width_ratio), float(display.screen_height_ratio));
        if (display.keep_aspect_ratio) size = fit_to_texture_aspect(&entity, height_relative, size.x, size.y);
    }
    // Only an element's margins move the region; otherwise it starts at the origin.
    const glm::vec2 position = element.present ? glm::vec2(float(element.margin_left), float(element.margin_top)) : glm::vec2(0.0f);
    button.set_region(position.x, position.y, size.x, size.y,
                      element.present && element.keep_aspect_ratio ? &height_relative : nullptr);
}

// The scene's input controller owns the button; a scene without one gets the drawn node alone.
Entity* button_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    give_mesh(*entity, node, is_hud_element(*entity) ? PRIMITIVE_CANVAS : PRIMITIVE_QUAD);
    InputController* input = scene.get_input_controller();
    if (!input) return entity;
    auto button = std::make_unique<Button>();
    button->set_name(entity->get_name());
    button->set_entity(entity);
    std::map<std::string, std::string> textures;
    const std::pair<const char*, const std::string*> looks[] = {
        {"normal", &node._texture_name}, {"active", &node._active_texture_name}, {"hover", &node._hover_texture_name}};
    // Only non-empty texture names go into the map, so a state without a texture has no entry.
    for (const auto& look : looks) {
        if (!look.second->empty()) textures[look.first] = *look.second;
    }
    button->set_state_textures(textures);
    set_button_region(*button, *entity, node);
    input->add_button(std::move(button));
    return entity;
}

// The model's tree hangs under the node's entity and shadows as the node does.
Entity* pod_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    if (!entity) return nullptr;
    const std::string& path = node._mesh_file_name;
    const size_t slash = path.rfind('/');
    // The model file is the part after the last slash: "models/a/robot.pod" gives "robot.pod", and
    // a path without a slash is used as it is.
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (Entity* model = create_pod_model_entity(node, file, entity->get_name(), node._material_extend)) {
        model->set_cast_shadow(entity->get_cast_shadow());
        model->set_receive_shadow(entity->get_receive_shadow());
        entity->ensure_binding()->add_child(model);
    }
    return entity;
}

Entity* gltf_builder(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    Entity* entity = common_builder(scene, node, loader);
    // Cancellation is checked again here, because children built inside common_builder may have
    // taken time.
    if (!entity || loader.cancelled) return entity;
    Entity* model = load_gltf_model(node._mesh_file_name, node);
    BindingComponent* binding = entity->ensure_binding();
    if (binding) {
        // Without a binding to hold it, the model is deleted.
        binding->add_child(model);
    } else {
        delete model;
    }
    return entity;
}

// Kinds whose builders come with their own subsystems: nothing is built yet, but the load still
// counts their weight.
Entity* not_built(SceneLoadTarget&, NodeInitialData&, SceneLoader&) { return nullptr; }

using Builder = Entity* (*)(SceneLoadTarget&, NodeInitialData&, SceneLoader&);

// Indexed by node type, so the order must follow the type numbers. Index 4 reaches light_builder,
// which returns null for the unnamed light type.
constexpr Builder k_builders[NODE_LAST_BUILDABLE + 1] = {
    camera_builder,                        // 0 camera
    light_builder,                         // 1 directLight
    light_builder,                         // 2 pointLight
    light_builder,                         // 3 spotLight
    light_builder,                         // 4 (no word): null
    light_builder,                         // 5 hemisphereLight
    light_builder,                         // 6 ambientLight
    light_builder,                         // 7 envLight
    particle_builder,                      // 8 particle
    plane_builder,                         // 9 plane
    primitive_builder<PRIMITIVE_QUAD>,     // 10 video
    primitive_builder<PRIMITIVE_CUBE>,     // 11 cube
    frame_picture_builder,                 // 12 framePicture
    pod_builder,                           // 13 pod
    group_builder,                         // 14 group
    digit_display_builder,                 // 15 digitDisplay
    not_built,                             // 16 gpb
    primitive_builder<PRIMITIVE_SKYBOX>,   // 17 skybox
    primitive_builder<PRIMITIVE_SPHERE>,   // 18 sphere
    gltf_builder,                          // 19 gltf
    not_built,                             // 20
    button_builder,                        // 21 button
    webview_builder,                       // 22 webview
    not_built,                             // 23
};

}  // namespace

Entity* build_node_of_type(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader) {
    // Types outside the table give null without calling any builder.
    if (node._type < 0 || node._type > NODE_LAST_BUILDABLE) return nullptr;
    return k_builders[node._type](scene, node, loader);
}

}  // namespace ae
