/*
 * Loads a scene description into a target made by the factory. load_scene reads the common
 * configuration (shader lists and shader paths), picks the scene file matching the device grade,
 * then parses it. The parsed settings, MSAA and shadow configs, user interaction and node list are
 * applied, then a default camera, the look-at and joysticks are set up. Progress goes through
 * report_status in weighted units. The public cancelled flag is checked between steps: before the
 * scene exists a cancelled load returns null, afterwards it returns the partly filled scene. In
 * the node list, lights are built at once; other nodes are filed into batches, and only batch 0 is
 * built during the load.
 */
#include "engine/loader/scene_loader.h"

#include <cJSON.h>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/base/utils/file_utils.h"
#include "engine/base/utils/string_utils.h"
#include "engine/loader/case_paths.h"
#include "engine/loader/joystick_loader.h"
#include "engine/loader/json_values.h"
#include "engine/loader/loader_host.h"
#include "engine/loader/material_loader.h"
#include "engine/loader/node_builders.h"
#include "engine/loader/node_initial_data.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_scene.h"

namespace ae {

// Shared by the whole process. read_common_config replaces it when the common configuration has
// "shadowMapShaderPath"; otherwise it keeps its last value.
std::string g_shadow_map_shader_path = Constants::def_shadow_map_shader;

namespace {

// Lets a unique_ptr free the whole parsed tree on every return path of the loaders.
struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonTree = std::unique_ptr<cJSON, JsonDeleter>;

// Indexed by the scene-load grade from the engine configuration; k_highest_grade is the last valid
// index.
constexpr const char* k_grade_names[] = {"poor", "low", "mid", "high", "super"};
constexpr int k_highest_grade = 4;

// Callers treat an empty result as a missing or unreadable file.
std::string read_case_file(const std::string& full_path) {
    std::string text;
    read_file_to_string(full_path.c_str(), text);
    return text;
}

// Looked up again on every call; the result is null when the resource system is absent or has no
// database of that name.
ShaderDatabaseRef custom_database() {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    return resources ? resources->find_database(HashedName("UserCustomShaderDB")) : nullptr;
}

// Reads three arrays. Entries missing a required string are skipped. A count or register outside 0
// to 65535 becomes 0, so -1 and 70000 both give 0.
void read_custom_shaders(const cJSON* list) {
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, json::array_member(list, "programs")) {
        const char* name = json::string_member(item, "name");
        const char* vertex = json::string_member(item, "vs_shader");
        const char* fragment = json::string_member(item, "fs_shader");
        if (!name || !vertex || !fragment) continue;
        if (ShaderDatabaseRef db = custom_database()) db->add_program_from_files(name, vertex, fragment);
    }
    cJSON_ArrayForEach(item, json::array_member(list, "uniforms")) {
        const char* name = json::string_member(item, "name");
        const char* type = json::string_member(item, "type");
        if (!name || !type) continue;
        const int count = json::read_int(item, "count", 0);
        if (ShaderDatabaseRef db = custom_database()) {
            // An unknown type word yields code 5 from uniform_type_code, which is cast into the
            // enum as it is.
            db->add_uniform(name, gfx::UniformType::Enum(SceneLoader::uniform_type_code(type)), uint16_t(count < 0 || count > 0xFFFF ? 0 : count));
        }
    }
    cJSON_ArrayForEach(item, json::array_member(list, "samplers")) {
        const char* name = json::string_member(item, "name");
        if (!name) continue;
        const int stage = json::read_int(item, "register", 0);
        if (ShaderDatabaseRef db = custom_database()) db->add_sampler(name, uint16_t(stage < 0 || stage > 0xFFFF ? 0 : stage));
    }
}

// Fills g_common_shader_map from role name to shader. "shaderName" takes priority over
// "shaderPath", and a later entry with the same role overwrites an earlier one.
void read_common_shaders(const cJSON* root) {
    const cJSON* list = json::member(root, "commonShaderList");
    if (!list) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "field 'commonShaderList' missing in json\n");
        return;
    }
    if (cJSON_GetArraySize(list) == 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "'commonShaderList' in json is empty\n");
        return;
    }
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list) {
        const char* role = json::string_member(item, "name");
        if (!role) continue;
        const cJSON* shader = json::member(item, "shader");
        if (!shader) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error default shader config\n");
            continue;
        }
        const char* value = json::string_member(shader, "shaderName");
        if (!value) value = json::string_member(shader, "shaderPath");
        if (value) g_common_shader_map[role] = value;
    }
}

}  // namespace

SceneLoader::SceneLoader(SceneFactory factory) : _factory(std::move(factory)) {}

SceneLoader::~SceneLoader() = default;

// The progress object is created on first use. Clearing the callback keeps the object, so
// report_status still forwards to it.
void SceneLoader::set_progress_callback(std::function<void(int)> callback) {
    if (callback) {
        if (!_progress) _progress = std::make_unique<LoadingProgress>();
        _progress->callback = std::move(callback);
    } else if (_progress) {
        _progress->callback = nullptr;
    }
}

void SceneLoader::set_status_callback(std::function<void(LoadingStatus, int)> callback) {
    _status_callback = std::move(callback);
}

// The status callback takes priority; LoadingProgress is used only when no status callback is set.
// With neither set, the report is dropped.
void SceneLoader::report_status(LoadingStatus status, int value) {
    if (_status_callback) {
        _status_callback(status, value);
    } else if (_progress) {
        _progress->report(status, value);
    }
}

// Matches exactly and with case; a null word is treated as empty and gives 5.
int SceneLoader::uniform_type_code(const char* word) {
    const std::string type = word ? word : "";
    if (type == "sampler") return gfx::UniformType::Sampler;
    if (type == "vec4") return gfx::UniformType::Vec4;
    if (type == "mat3") return gfx::UniformType::Mat3;
    if (type == "mat4") return gfx::UniformType::Mat4;
    return 5;
}

// Progress units per node: a pod node counts 30, a skybox 6, anything else 1.
int SceneLoader::node_weight(int type) {
    if (type == NODE_POD) return 30;
    if (type == NODE_SKYBOX) return 6;
    return 1;
}

// Children with a batch number of their own are left out, because they are built later with their
// batch. For example, a pod node with two batch-0 plain children and one batch-2 child weighs
// 30+1+1 = 32.
int SceneLoader::subtree_weight(const std::shared_ptr<NodeInitialData>& node) {
    int weight = node_weight(node->_type);
    for (const auto& child : node->_children) {
        if (child->_batch_num == 0) weight += subtree_weight(child);
    }
    return weight;
}

// Refuses NODE_UNKNOWN and anything above NODE_LAST_BUILDABLE. It completes the node before
// building, and reports only the node's own weight, only on success.
Entity* SceneLoader::build_node(const std::shared_ptr<NodeInitialData>& node, SceneLoadTarget& scene) {
    if (!node || node->_type > NODE_LAST_BUILDABLE) return nullptr;
    node->complete();
    Entity* entity = build_node_of_type(scene, *node, *this);
    if (entity) report_status(LoadingStatus::node_built, node_weight(node->_type));
    return entity;
}

// Unlike build_node, this skips complete() and reports no progress.
Entity* SceneLoader::build_node_quiet(const std::shared_ptr<NodeInitialData>& node, SceneLoadTarget& scene) {
    if (!node || node->_type > NODE_LAST_BUILDABLE) return nullptr;
    return build_node_of_type(scene, *node, *this);
}

// If the path leaves the case folder or the file is empty, it only warns, and every shader setting
// keeps its previous value.
void SceneLoader::read_common_config(const std::string& common_file) {
    const std::string path = ResourceManager::get_instance()->get_resource_path(common_file);
    const std::string text = path_stays_in_case(common_file, "common configuration") ? read_case_file(path) : "";
    if (text.empty()) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "no default shader configed\n");
        return;
    }
    JsonTree root(cJSON_Parse(text.c_str()));
    if (!root) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error when parsing json file [%s].\n", path.c_str());
        return;
    }
    const char* version = json::string_member(root.get(), "compatibleVersion");
    if (version) Constants::compatible_version = version;
    // The host receives the file's compatible version, or "1.0.0" when the file has none.
    if (LoaderHost* host = get_loader_host()) host->set_case_info(version ? version : "1.0.0");
    read_common_shaders(root.get());
    if (const cJSON* custom = json::object_member(root.get(), "customShaderList")) read_custom_shaders(custom);
    // Without "podShaderConfig" the two pod shader paths keep their previous values.
    if (const cJSON* pod = json::member(root.get(), "podShaderConfig")) {
        _pod_shader_path = json::read_string(pod, "shaderPath", Constants::def_pod_shader_path);
        _no_bone_pod_shader_path = json::read_string(pod, "noBoneShaderPath", Constants::def_no_bone_pod_shader_path);
    } else {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "field 'podShaderConfig' missing in json\n");
    }
    if (const char* shadow = json::string_member(root.get(), "shadowMapShaderPath")) {
        g_shadow_map_shader_path = shadow;
    } else {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "field 'shadowMapShaderPath' missing in json\n");
    }
}

// Clamps the grade to 4 and tries the grade-suffixed name from that grade down to 0, returning the
// first file that exists. For example, grade 2 tries "_mid", then "_low", then "_poor". A negative
// grade skips the loop, and the plain name is used when no variant exists.
std::string SceneLoader::choose_scene_file(const std::string& scene_file) const {
    ResourceManager* resources = ResourceManager::get_instance();
    int grade = AREngineConfigs::get_instance()->get_config_int(CFG_GLOBAL_SCENE_LOAD);
    if (grade > k_highest_grade) grade = k_highest_grade;
    for (; grade >= 0; --grade) {
        const std::string candidate =
            resources->get_resource_path(insert_before_extension(scene_file, std::string("_") + k_grade_names[grade], "."));
        if (file_exists(candidate)) return candidate;
    }
    return resources->get_resource_path(scene_file);
}

// Returns null for an empty or out-of-case name, a missing factory or scene, an empty file, or a
// failed parse. After parsing, a cancelled load returns the scene as far as it got.
std::unique_ptr<SceneLoadTarget> SceneLoader::load_scene(const std::string& scene_file, const std::string& common_file) {
    if (scene_file.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error json file %s\n", scene_file.c_str());
        return nullptr;
    }
    if (!path_stays_in_case(scene_file, "scene file") || cancelled) return nullptr;
    report_status(LoadingStatus::load_started, 1);
    read_common_config(common_file);
    if (cancelled) return nullptr;
    report_status(LoadingStatus::common_config_done, 1);

    const std::string path = choose_scene_file(scene_file);
    std::unique_ptr<SceneLoadTarget> scene = _factory ? _factory() : nullptr;
    if (!scene) return nullptr;
    scene->set_full_path(path);
    // When the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is
    // logged.
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "the scene name engine loaded:%s\n", path.substr(path.rfind('/') + 1).c_str());
    const std::string text = read_case_file(path);
    if (text.empty() || cancelled) return nullptr;
    report_status(LoadingStatus::scene_file_read, 1);
    JsonTree root(cJSON_Parse(text.c_str()));
    report_status(LoadingStatus::scene_file_parsed, 1);
    // A description that does not parse is a failed load: a scene without its content would
    // report success to the case.
    if (!root) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error when parsing json file [%s].\n", path.c_str());
        return nullptr;
    }
    if (cancelled) return scene;

    read_settings(root.get(), *scene);
    if (!cancelled) {
        if (const cJSON* msaa = json::object_member(root.get(), "antiAliasingConfig")) {
            AREngineConfigs::get_instance()->update_msaa_config(msaa);
        }
        if (const cJSON* shadow = json::object_member(root.get(), "shadowConfig")) {
            AREngineConfigs::get_instance()->update_shadow_config(shadow);
        }
    }
    if (!cancelled) read_user_interaction(root.get(), *scene);
    if (!cancelled) report_status(LoadingStatus::scene_settings_done, 1);
    if (!cancelled) {
        if (json::member(root.get(), "nodeList")) {
            load_node_list(root.get(), *scene);
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "field 'nodeList' missing in json\n");
        }
    }
    // The default camera is added even on a cancelled load, since this check does not test
    // cancelled.
    Scene& world = scene->get_world();
    if (!world.find_first_camera_entity(PROJECTION_PERSPECTIVE)) {
        world.create_default_camera();
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "no camera info specified, rendering with a default one\n");
    }
    if (!cancelled) read_look_at(root.get(), *scene);
    // Also for a cancelled load: the joysticks then build no visuals and are dropped.
    JoystickLoader().load_joysticks(root.get(), *scene, *this);
    // Node entries were detached from the tree in load_node_list, so freeing it here leaves them
    // with their nodes.
    root.reset();
    if (cancelled) return scene;
    // Updates each top-level entity's transform with 0.0f; with no root entity the list is empty.
    for (Entity* entity : world.get_root_entity() ? world.get_root_entity()->get_children() : std::vector<Entity*>{}) {
        entity->update_transform(0.0f);
    }
    scene->finish_load();
    report_status(LoadingStatus::load_finished, 1);
    return scene;
}

// Names the world scene "UnnamedScene" when the file has no name. Width and height are read, and
// has_size set, only when a "size" object is present.
void SceneLoader::read_settings(const cJSON* root, SceneLoadTarget& scene) {
    SceneFileSettings settings;
    settings.name = json::read_string(root, "name");
    if (WorldScene* world = scene.get_world().get_world_scene()) {
        world->set_name(settings.name.empty() ? "UnnamedScene" : settings.name);
        world->set_visible(true);
    }
    settings.id = json::read_string(root, "id");
    settings.virtual_color = json::read_flag(root, "enable_virtual_color", false);
    settings.show_immediately = json::read_flag(root, "showImmediately", false);
    settings.imu_relay_when_track_lost = json::read_flag(root, "imuRelayCtrlWhenTrackLost", false);
    if (const cJSON* size = json::object_member(root, "size")) {
        settings.has_size = true;
        settings.width = json::read_int(size, "width", 0);
        settings.height = json::read_int(size, "height", 0);
    }
    settings.show_offscreen_guidance = json::read_flag(root, "showOffscreenGuidance", false);
    scene.apply_settings(settings);
}

void SceneLoader::read_user_interaction(const cJSON* root, SceneLoadTarget& scene) {
    // Reset to defaults first, so a file without "userInteraction" does not keep the values of an
    // earlier scene.
    UserInteractionConfig& config = scene.get_world().get_user_interaction_config();
    config = UserInteractionConfig();
    const cJSON* object = json::member(root, "userInteraction");
    if (!object) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "field 'userInteraction' missing in json\n");
        return;
    }
    config.enable_touch_zone = json::read_int(object, "enableTouchZone", 0);
    config.disable_all = json::read_int(object, "disableAll", 0);
    config.disable_click = json::read_int(object, "disableClick", 0);
    config.disable_double_click = json::read_int(object, "disableDoubleClick", 0);
    config.disable_long_press = json::read_int(object, "disableLongPress", 0);
    config.disable_swipe = json::read_int(object, "disableSwipe", 0);
    // "disableSingleFingerScroll" takes priority over "disableScroll" when both are present.
    config.disable_scroll = json::member(object, "disableSingleFingerScroll")
                                ? json::read_int(object, "disableSingleFingerScroll", 0)
                                : json::read_int(object, "disableScroll", 0);
    config.disable_two_finger_scroll = json::read_int(object, "disableTwoFingerScroll", 0);
    config.disable_pinch = json::read_int(object, "disablePinch", 0);
    config.disable_two_finger_rotate = json::read_int(object, "disableTwoFingerRotate", 0);
    config.disable_accompany = json::read_int(object, "disableAccompany", 0);
}

// Lights are built first; other nodes are filed into batches and kept for cloning, and only batch
// 0 is built now. The reported total and the running "built" sum count batch-0 subtrees only.
void SceneLoader::load_node_list(cJSON* root, SceneLoadTarget& scene) {
    report_status(LoadingStatus::node_list_found, 1);
    Entity* root_entity = scene.get_world().get_root_entity();
    BindingComponent* binding = root_entity ? root_entity->ensure_binding() : nullptr;
    cJSON* list = cJSON_GetObjectItem(root, "nodeList");
    std::vector<std::shared_ptr<NodeInitialData>> lights;
    std::vector<std::shared_ptr<NodeInitialData>> others;
    // The count is taken once and index 0 is detached each time, so entries are consumed in file
    // order. On cancel the rest stay in the tree and are freed with it.
    for (int count = cJSON_IsArray(list) ? cJSON_GetArraySize(list) : 0; count > 0 && !cancelled; --count) {
        cJSON* entry = cJSON_DetachItemFromArray(list, 0);
        auto node = NodeInitialData::create(entry);
        // The entry is detached, so freeing the parsed tree does not free it; the node keeps the
        // pointer.
        node->_pending_json = entry;
        if (node->_type > NODE_LAST_BUILDABLE) continue;
        (is_light(node->_type) ? lights : others).push_back(std::move(node));
    }
    int total = 0;
    for (const auto* group : {&lights, &others}) {
        for (const auto& node : *group) {
            if (node->_batch_num == 0) total += subtree_weight(node);
        }
    }
    report_status(LoadingStatus::nodes_begin, total);
    int built = 0;
    // Binds the entity under the root entity, or adds it to the world when there is no root
    // entity. The subtree weight counts toward "built" even when building fails.
    auto attach = [&](const std::shared_ptr<NodeInitialData>& node) {
        node->complete();
        Entity* entity = build_node_of_type(scene, *node, *this);
        if (entity && binding) binding->add_child(entity);
        if (entity && !binding) scene.get_world().add_entity(entity);
        built += subtree_weight(node);
    };
    // Lights are built before all other nodes and are never filed into batches or kept as
    // descriptions.
    for (const auto& node : lights) {
        if (cancelled) break;
        attach(node);
    }
    for (const auto& node : others) {
        if (cancelled) break;
        // Every non-light node is filed with an empty parent name and kept for cloning. node_built
        // is reported for every node here, including batched ones that are not built.
        scene.add_node_to_batch(node->_batch_num, "", node);
        scene.add_node_description(node);
        if (node->_batch_num == 0) attach(node);
        report_status(LoadingStatus::node_built, node_weight(node->_type));
    }
    report_status(LoadingStatus::nodes_done, built);
}

// The view is inverted into a camera transform, stored on the scene and applied to the first
// perspective camera. If read_look_at_view fails, neither is changed.
void SceneLoader::read_look_at(const cJSON* root, SceneLoadTarget& scene) {
    const cJSON* look_at = json::object_member(root, "cameraDefaultLookAt");
    if (!look_at) {
        AE_LOG(LEVEL_INFO, MODULE_DEFAULT, "field 'cameraDefaultLookAt' missing in json\n");
        return;
    }
    ARMat44 view;
    if (!read_look_at_view(look_at, view)) return;
    const glm::mat4 transform = glm::inverse(view.to_glm());
    scene.set_default_look_at(transform);
    if (Entity* camera = scene.get_world().find_first_camera_entity(PROJECTION_PERSPECTIVE)) {
        camera->set_world_matrix(transform);
    }
}

}  // namespace ae
