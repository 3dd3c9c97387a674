/*
 * Each frame, turns the newest face-tracking result into one script message: track state changes,
 * face-to-node assignments, head poses, face actions and, on request, face boxes and feature
 * points. It also poses the glTF models of the face nodes with joint matrices and blend-shape
 * weights. Two maps, kept in step, bind tracked face ids to the node names the script registered.
 * Without a registration, every face uses the single key "face". Found models are cached per key
 * with a weak entity reference and are dropped whenever the current scene pointer changes.
 */
#include "engine/warpper/ar_face_data_handler.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/landmark.h"
#include "engine/base/data/landmark_slot.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/log/log.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/scene.h"
#include "engine/warpper/application_fillers.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

// The slot status under which its data is used at all.
constexpr int kStatusValid = 200;
// A node that holds no face.
constexpr int64_t kNodeFree = -1;
// A node whose face vanished in this pass; it is reported with this value and counts as free for
// the next assignment.
constexpr int64_t kNodeReleased = -2;
constexpr const char* kSingleNodeKey = "face";
constexpr const char* kModelSuffix = "_RootNode";
// The tracker's joint translations are in centimetres, the models' in metres.
constexpr float kJointTranslationScale = 100.0f;

Scene* current_scene() {
    ARApplication* application = ARApplication::shared_application();
    return application ? application->get_current_scene() : nullptr;
}

// The screen rotation the tracker reports the poses in, as a rotation about z.
glm::mat4 orientation_rotation(int code) {
    // Codes 1, 2 and 3 rotate; every other code gives the identity.
    if (code == 3) {
        // The half turn exactly as the single-precision rotation of pi gives it.
        const float c = -1.0f;
        const float s = -8.742278e-8f;
        glm::mat4 rotation(1.0f);
        rotation[0][0] = c;
        rotation[0][1] = s;
        rotation[1][0] = -s;
        rotation[1][1] = c;
        return rotation;
    }
    if (code != 1 && code != 2) return glm::mat4(1.0f);
    // Half angles of the quarter turns: -90 degrees for 1, +90 for 2.
    const float half = code == 1 ? float(3.0 * M_PI / 4.0) : float(M_PI / 4.0);
    // glm::quat takes (w, x, y, z). A half angle of 3π/4 makes a 3π/2 turn, which is -90 degrees,
    // about z.
    const glm::quat turn(float(std::cos(double(half))), 0.0f, 0.0f, float(std::sin(double(half))));
    return glm::mat4_cast(turn);
}

glm::mat4 convert_head_pose(const glm::mat4& pose, int orientation, int mirror) {
    // Without a current scene the pose is returned unconverted.
    if (!current_scene()) return pose;
    glm::mat4 converted = orientation_rotation(orientation) * pose;
    if (mirror != 0) {
        // S * M * S with S = diag(-1, 1, 1) on the rotation part, x of the translation negated.
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                // Negates exactly the cells where one index is 0 and the other is not: (0,1),
                // (0,2), (1,0), (2,0).
                if ((column == 0) != (row == 0)) converted[column][row] = -converted[column][row];
            }
        }
        converted[3][0] = -converted[3][0];
    }
    return converted;
}

ARMat44 to_ar(const glm::mat4& matrix) { return ARMat44(matrix); }

// The whole decimal text of an index below `limit`, without sign or leading zeros; -1 otherwise.
int64_t index_of_key(const std::string& key, int64_t limit) {
    // At most 10 digits keeps the value within int64. "0" is accepted and "01" is not.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return -1;
    int64_t value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    // For example, "12" with limit 3 gives -1. A limit of 0 or below rejects every key.
    return value < limit ? value : -1;
}

}  // namespace

ARFaceDataHandler::ARFaceDataHandler() {
    _joint_matrices.max_load_factor(1.0f);
    _gltf_components.max_load_factor(1.0f);
    _blend_shape_weights.max_load_factor(1.0f);
    _requested_data.max_load_factor(1.0f);
}

ARFaceDataHandler::~ARFaceDataHandler() {
    if (_face_node_count > 1) _set_makeup_filter_enabled(true);
}

void ARFaceDataHandler::update_face_data() {
    LandMarkSlot* slot = LandMark::get_instance()->get_current_face_result();
    // Checking consumed before try_take skips results that were already handled without taking the
    // slot.
    if (!slot || slot->consumed() || !slot->try_take()) return;
    if (ARApplicationController::get_instance()->is_interrupted()) {
        slot->release();
        // Released without marking consumed, so the same result is processed once the interruption
        // ends.
        return;
    }
    process(*slot);
    // Marked while still taken: once released, a writer may publish a new result into the slot,
    // and that result must not be marked as seen.
    slot->set_consumed(true);
    slot->release();
}

void ARFaceDataHandler::process(const LandMarkSlot& slot) {
    MapData message;
    message.put_string("event_name", "entire_face_data");
    // The track state runs first: whether the face was already tracked decides whether actions are
    // read this frame.
    const bool tracked_before = _update_track_state(slot, message);
    _update_face_nodes(slot, message);
    _put_head_poses(slot, message);
    // Actions are read only when a face was present on the previous frame as well as this one.
    if (tracked_before) _update_face_actions(slot, message);
    if (_requested_data.count("face_box")) _put_face_boxes(slot, message);
    if (_requested_data.count("feature_points")) _put_feature_points(slot, message);
    // Runs before the joint step so that the cache holds only models of the current scene.
    _follow_current_scene();
    _apply_joint_poses(slot);
    _apply_blend_shapes(slot);
    // These flags let the script test which optional maps the message carries.
    message.put_int("bool_face_headpose", message.get_map_data("face_headpose") ? 1 : 0);
    message.put_int("bool_on_face_track_state_change", message.get_map_data("on_face_track_state_change") ? 1 : 0);
    message.put_int("bool_on_face_action", message.get_map_data("on_face_action") ? 1 : 0);
    send_data_to_lua(&message);
}

bool ARFaceDataHandler::_update_track_state(const LandMarkSlot& slot, MapData& message) {
    // Present means a valid status and at least one head pose.
    const bool present = slot.status == kStatusValid && !slot.head_poses.empty();
    MapData state;
    if (present) {
        // Still tracked: nothing is reported and true is returned. The initial -1 makes the first
        // frame report either state.
        if (_track_state == 1) return true;
        _track_state = 1;
        state.put_int("state", 1);
        message.put_map_data("on_face_track_state_change", state);
        return false;
    }
    if (_track_state == 0) return false;
    _track_state = 0;
    state.put_int("state", 0);
    message.put_map_data("on_face_track_state_change", state);
    if (!_node_to_face_id.empty()) {
        _face_id_to_node.clear();
        MapData nodes;
        // On loss, every node is freed and the full node map is reported.
        for (auto& [name, id] : _node_to_face_id) {
            id = kNodeFree;
            nodes.put_int(name, int(kNodeFree));
        }
        message.put_map_data("face_node_index_map", nodes);
    }
    if (!_face_nodes_registered && !_pending_actions.empty()) {
        MapData ended;
        // Each remembered action is reported under face "0", with "start" turned into "end".
        for (const auto& [action, stored] : _pending_actions) ended.put_string(action, stored == "start" ? "end" : stored);
        MapData faces;
        faces.put_map_data("0", ended);
        message.put_map_data("on_face_action", faces);
        _pending_actions.clear();
    }
    return false;
}

void ARFaceDataHandler::_update_face_nodes(const LandMarkSlot& slot, MapData& message) {
    if (slot.status != kStatusValid || slot.face_ids.empty()) return;
    std::map<int64_t, int> index_of_id;
    // Maps each face id to its position. A repeated id keeps its last position.
    for (size_t face = 0; face < slot.face_ids.size(); ++face) index_of_id[slot.face_ids[face]] = int(face);

    MapData result;
    for (auto& [name, id] : _node_to_face_id) {
        // Nodes whose face left are reported as released. Nodes released on an earlier pass become
        // free silently.
        if (id >= 0 && !index_of_id.count(id)) {
            _face_id_to_node.erase(id);
            id = kNodeReleased;
            result.put_int(name, int(kNodeReleased));
        } else if (id == kNodeReleased) {
            id = kNodeFree;
        }
    }
    for (const auto& [id, face] : index_of_id) {
        const auto held = _face_id_to_node.find(id);
        if (held != _face_id_to_node.end()) {
            const auto node = _node_to_face_id.find(held->second);
            // A face that keeps its node is reported with its current position, which may have
            // changed.
            if (node != _node_to_face_id.end() && node->second == id) result.put_int(held->second, face);
            continue;
        }
        const auto free_node = std::find_if(_node_to_face_id.begin(), _node_to_face_id.end(),
                                            [](const auto& entry) { return entry.second < 0; });
        if (free_node == _node_to_face_id.end()) {
            // Without registered nodes, no face is ever placed, so no error is logged.
            if (_face_nodes_registered) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
                       "Face: all face nodes are occupied, new face id cannot be gived a node\n");
            }
            continue;
        }
        free_node->second = id;
        _face_id_to_node[id] = free_node->first;
        result.put_int(free_node->first, face);
    }
    // The map is sent only when some node changed or was confirmed.
    if (result.get_size() > 0) message.put_map_data("face_node_index_map", result);
}

void ARFaceDataHandler::_put_head_poses(const LandMarkSlot& slot, MapData& message) const {
    if (slot.status != kStatusValid || slot.head_poses.empty()) return;
    ArrayData poses("mat44");
    for (const FaceMatrix44& pose : slot.head_poses) {
        // make_mat4 reads the 16 floats column by column.
        poses.push_mat44(to_ar(convert_head_pose(glm::make_mat4(pose.data()), slot.orientation, slot.mirror)));
    }
    MapData head;
    head.put_array_data("head_pose_array", poses);
    head.put_int("head_pose_num", poses.get_size());
    message.put_map_data("face_headpose", head);
}

void ARFaceDataHandler::_update_face_actions(const LandMarkSlot& slot, MapData& message) {
    MapData faces;
    for (size_t face = 0; face < slot.action_lists.size(); ++face) {
        MapData actions;
        bool any = false;
        for (const std::string& text : slot.action_lists[face]) {
            const size_t colon = text.find(':');
            if (colon == std::string::npos) continue;
            const std::string action = text.substr(0, colon);
            // The text after the first colon is the state. For example, "blink:start" gives action
            // "blink", state "start".
            const std::string state = text.substr(colon + 1);
            actions.put_string(action, state);
            any = true;
            // Only the first face's actions are ended for the script when tracking is lost, so
            // only they are remembered.
            if (_face_nodes_registered || face != 0) continue;
            if (state == "end") {
                _pending_actions.erase(action);
            } else if (state == "start") {
                _pending_actions[action] = "start";
            }
        }
        // Faces are keyed by their decimal position, and faces without a parsed action are left
        // out.
        if (any) faces.put_map_data(std::to_string(face), actions);
    }
    if (faces.get_size() > 0) message.put_map_data("on_face_action", faces);
}

void ARFaceDataHandler::_put_face_boxes(const LandMarkSlot& slot, MapData& message) {
    if (slot.face_boxes.empty()) return;
    ArrayData boxes("map_data");
    for (const FaceBox& box : slot.face_boxes) {
        MapData entry;
        // The first four values are the rectangle, and the fifth is the angle.
        entry.put_vec4("rect", ARVec4(box[0], box[1], box[2], box[3]));
        entry.put_float("angle", box[4]);
        boxes.push_map_data(entry);
    }
    message.put_array_data("face_box_list", boxes);
}

void ARFaceDataHandler::_put_feature_points(const LandMarkSlot& slot, MapData& message) {
    if (slot.landmarks.empty()) return;
    ArrayData faces("array_data");
    for (const std::vector<FacePoint3>& points : slot.landmarks) {
        ArrayData face("vec3");
        for (const FacePoint3& point : points) face.push_vec3(ARVec3(point.x, point.y, point.z));
        faces.push_array_data(face);
    }
    message.put_array_data("feature_points", faces);
}

std::string ARFaceDataHandler::_node_key(const LandMarkSlot& slot, size_t face) const {
    // Without registration, every face maps to the one key "face".
    if (!_face_nodes_registered) return kSingleNodeKey;
    // Per-face lists may be longer than the id list; such a face has no id and so no node.
    if (face >= slot.face_ids.size()) return {};
    const auto held = _face_id_to_node.find(slot.face_ids[face]);
    return held == _face_id_to_node.end() ? std::string() : held->second;
}

void ARFaceDataHandler::_follow_current_scene() {
    Scene* scene = current_scene();
    // Compares pointers only; any other current scene clears every cached model.
    if (scene == _models_scene) return;
    _gltf_components.clear();
    _models_scene = scene;
}

GltfRenderComponent* ARFaceDataHandler::_stored_model(const std::string& key) {
    const auto stored = _gltf_components.find(key);
    if (stored == _gltf_components.end()) return nullptr;
    const std::shared_ptr<Entity> entity = stored->second.entity.lock();
    // The component may also have been taken off an entity that lives on.
    if (entity) {
        const std::vector<BaseComponent*>& components = entity->get_components();
        // Used only while the entity lives and still carries that component; otherwise the entry
        // is dropped.
        if (std::find(components.begin(), components.end(), stored->second.component) != components.end()) {
            return stored->second.component;
        }
    }
    _gltf_components.erase(stored);
    return nullptr;
}

GltfRenderComponent* ARFaceDataHandler::_find_model(const std::string& key, const std::string& entity_name) {
    if (GltfRenderComponent* stored = _stored_model(key)) return stored;
    Scene* scene = current_scene();
    Entity* root = scene ? scene->get_root_entity() : nullptr;
    Entity* entity = root ? root->find_entity_by_name(entity_name) : nullptr;
    if (!entity) return nullptr;
    for (BaseComponent* component : entity->get_components()) {
        // The first glTF render component on the named entity is cached and returned.
        if (component->get_type_id() != COMPONENT_GLTF_RENDER) continue;
        std::weak_ptr<Entity> reference = entity->get_weak_ptr();
        // An entity without a live owner is neither cached nor returned.
        if (reference.expired()) return nullptr;
        auto* model = static_cast<GltfRenderComponent*>(component);
        _gltf_components[key] = ModelRef{entity_name, std::move(reference), model};
        return model;
    }
    return nullptr;
}

void ARFaceDataHandler::_apply_joint_poses(const LandMarkSlot& slot) {
    for (size_t face = 0; face < slot.named_transforms.size(); ++face) {
        const std::string key = _node_key(slot, face);
        if (key.empty()) continue;
        // For the key "face", this looks for the entity "face_RootNode".
        GltfRenderComponent* model = _find_model(key, key + kModelSuffix);
        if (!model) continue;
        for (const auto& [name, joint] : slot.named_transforms[face]) {
            // Three columns, then the translation in the first three floats of the fourth.
            glm::mat4 matrix = glm::make_mat4(joint.data());
            // The translation is scaled to metres; for example, 5 cm becomes 0.05.
            matrix[3] = glm::vec4(joint[12] / kJointTranslationScale, joint[13] / kJointTranslationScale,
                                  joint[14] / kJointTranslationScale, 1.0f);
            // _joint_matrices keeps every joint seen so far, across faces and frames, so each
            // model receives the whole accumulated set.
            _joint_matrices[name] = matrix;
        }
        for (const auto& [name, matrix] : _joint_matrices) model->set_node_matrix(name, matrix);
        model->mark_pose_dirty();
    }
}

void ARFaceDataHandler::_apply_blend_shapes(const LandMarkSlot& slot) {
    for (size_t face = 0; face < slot.blend_shapes.size(); ++face) {
        if (slot.blend_shapes[face].empty()) continue;
        const std::string key = _node_key(slot, face);
        if (key.empty()) continue;
        // The joint step of this frame has looked the model up; no search here.
        GltfRenderComponent* model = _stored_model(key);
        if (!model) continue;
        // Weights also accumulate across faces and frames; each model gets the full map.
        for (const auto& [name, weight] : slot.blend_shapes[face]) _blend_shape_weights[name] = weight;
        model->set_morph_weights(_blend_shape_weights);
    }
}

void ARFaceDataHandler::register_face_node(const MapData* table) {
    // Without a table or a whole count the script's intent is unknown: the earlier registration
    // stays as it was.
    const int* count = table ? table->get_int("total_face_num") : nullptr;
    if (!count) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
               "ARFaceDataHandler::register_face_node error, no table with a whole total_face_num, nothing registered\n");
        return;
    }
    const int total = *count;
    // Only the table's own entries are looked at, so a huge count costs nothing; the indices below
    // it that name no node are reported together.
    int64_t named = 0;
    // Entries are added, not replaced: nodes from an earlier registration stay in the maps.
    for (const auto& [key, value] : table->values()) {
        if (index_of_key(key, total) < 0) continue;
        const std::string* name = table->get_string_p(key);
        if (!name || name->empty()) continue;
        // A repeated name collapses into one node but still adds to `named`.
        _node_to_face_id[*name] = kNodeFree;
        ++named;
    }
    // For example, total 3 with only "0" and "1" named logs this; the registration still goes
    // ahead.
    if (named < total) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARFaceDataHandler::register_face_node error, no name!!!\n");
    _face_nodes_registered = true;
    _face_node_count = total;
    // More than one face node switches the beauty-makeup filter off until the handler is deleted.
    if (total > 1) _set_makeup_filter_enabled(false);
}

std::string ARFaceDataHandler::register_face_data(const std::string& key) {
    // The key is returned unchanged whether or not it was recorded.
    if (key == "face_box" || key == "feature_points") _requested_data.insert(key);
    return key;
}

std::string ARFaceDataHandler::register_blend_shape_node(const std::string& name) {
    const std::string key = name + kModelSuffix;
    _follow_current_scene();
    // Caches the model under "<name>_RootNode" so that apply_blend_shape_weights reaches it.
    _find_model(key, key);
    return name;
}

void ARFaceDataHandler::apply_blend_shape_weights(const std::unordered_map<std::string, float>& weights) {
    _follow_current_scene();
    // A model that is gone is looked up again by its entity's name.
    std::vector<std::pair<std::string, std::string>> keys;
    keys.reserve(_gltf_components.size());
    // The keys are copied first because _find_model may erase or insert cache entries, which would
    // break iteration over the map itself.
    for (const auto& [key, model] : _gltf_components) keys.emplace_back(key, model.entity_name);
    for (const auto& [key, entity_name] : keys) {
        if (GltfRenderComponent* model = _find_model(key, entity_name)) model->set_morph_weights(weights);
    }
}

void ARFaceDataHandler::_set_makeup_filter_enabled(bool enabled) {
    FilterManager* manager = FilterManager::get_instance();
    const std::string id = manager->get_filter_id_by_name(kMakeupFilterName, true);
    // When no filter has that name, nothing is changed.
    if (!id.empty()) manager->update_property_int(id, kMakeupEnableProperty, enabled ? 1 : 0);
}

void fill_face_callbacks(ARApplication& application) {
    FaceCallbacks& callbacks = application.face_callbacks();
    callbacks.factory = [] { return new ARFaceDataHandler(); };
    // The factory makes the handler with new, and the deleter is its matching delete.
    callbacks.deleter = [](ARFaceDataHandler* handler) { delete handler; };
}

}  // namespace ae
