// The face data handler of an application: made on the application's first request through its
// face callbacks and deleted with it. Each rendered frame it turns the newest face result of the
// landmark store into one message for the case's scripts (message 1902, event "entire_face_data"),
// hands tracked faces to the face nodes the script registered, and poses the glTF models of those
// nodes with the tracker's joints and blend shapes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <glm/mat4x4.hpp>

#include "engine/base/data/ar_data_handler.h"

namespace ae {

class Entity;
class GltfRenderComponent;
class LandMarkSlot;
class MapData;
class Scene;

class ARFaceDataHandler : public ARBaseDataHandler {
public:
    ARFaceDataHandler();
    // Switches the beauty-makeup filter on again when several face nodes had it switched off.
    ~ARFaceDataHandler() override;
    ARFaceDataHandler(const ARFaceDataHandler&) = delete;
    ARFaceDataHandler& operator=(const ARFaceDataHandler&) = delete;

    // The per-frame step on the render thread: a result that is complete and not yet consumed is
    // processed once; while a case loads it is left for later.
    void update_face_data();
    // The result of one slot, which the caller has taken.
    void process(const LandMarkSlot& slot);

    // Script side. The table holds "total_face_num" and the node names under "0", "1", ...; a
    // missing table or count is refused with a log line.
    void register_face_node(const MapData* table);
    // "face_box" and "feature_points" are the optional parts of the message; others are ignored.
    std::string register_face_data(const std::string& key);
    std::string register_blend_shape_node(const std::string& name);
    // Replaces the morph weights of every model the handler found.
    void apply_blend_shape_weights(const std::unordered_map<std::string, float>& weights);

    int get_face_node_count() const { return _face_node_count; }

    static constexpr const char* kMakeupFilterName = "globalBeautyMakeupFilter";
    static constexpr const char* kMakeupEnableProperty = "beauty_makeup_filter/is_enable";

private:
    // A model found for a node key. The entity's weak reference is checked before every use: the
    // model or its whole scene may be gone by the next frame.
    struct ModelRef {
        std::string entity_name;
        std::weak_ptr<Entity> entity;
        GltfRenderComponent* component = nullptr;
    };

    bool _update_track_state(const LandMarkSlot& slot, MapData& message);
    void _update_face_nodes(const LandMarkSlot& slot, MapData& message);
    void _put_head_poses(const LandMarkSlot& slot, MapData& message) const;
    void _update_face_actions(const LandMarkSlot& slot, MapData& message);
    static void _put_face_boxes(const LandMarkSlot& slot, MapData& message);
    static void _put_feature_points(const LandMarkSlot& slot, MapData& message);
    void _apply_joint_poses(const LandMarkSlot& slot);
    void _apply_blend_shapes(const LandMarkSlot& slot);

    // The node key of face `face`; empty when the face holds no node.
    std::string _node_key(const LandMarkSlot& slot, size_t face) const;
    // The model stored under the key while it still lives; null (and the entry dropped) otherwise.
    GltfRenderComponent* _stored_model(const std::string& key);
    // The stored model, or the one found now on the entity `entity_name` of the current scene.
    GltfRenderComponent* _find_model(const std::string& key, const std::string& entity_name);
    // Forgets every model when the current scene is another than the one they were found in.
    void _follow_current_scene();
    static void _set_makeup_filter_enabled(bool enabled);

    std::unordered_map<std::string, glm::mat4> _joint_matrices;
    std::unordered_map<std::string, ModelRef> _gltf_components;
    int32_t _track_state = -1;
    std::unordered_map<std::string, float> _blend_shape_weights;
    std::map<int64_t, std::string> _face_id_to_node;
    std::map<std::string, int64_t> _node_to_face_id;
    bool _face_nodes_registered = false;
    std::map<std::string, std::string> _pending_actions;
    std::unordered_set<std::string> _requested_data;
    int32_t _face_node_count = 0;
    // The scene the stored models were found in.
    Scene* _models_scene = nullptr;
};

}  // namespace ae
