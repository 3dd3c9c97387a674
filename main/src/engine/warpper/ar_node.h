// One world entity as scripts and the Java side hold it. A node never owns its entity: it keeps a
// weak reference, and every operation answers a neutral value (null, false, zero, empty) once the
// world has destroyed the entity. Nodes are owned by the node that first asked for them
// (`node_for_entity`); the node registry makes that one node per entity. The key-value properties
// of the entity (transform, flags, light, particles, HUD, material, physics) are this node's keys.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/utils/kvc.h"
#include "engine/rendering/geometry/bounding_box.h"
#include "engine/system/world/billboard.h"
#include "engine/warpper/ar_animation_session.h"
#include "engine/warpper/ar_media_session.h"

namespace ae {

class ARMaterial;
class ARPhysicsBody;
class Entity;
class MapData;
class NyxaMaterial;
class AnimationParam;
struct ActionPriorityConfig;
struct RotateMotionParam;
struct ScaleMotionParam;
struct TranslateMotionParam;

class ARNode : public KVC {
public:
    // An empty node: no entity until `bind_entity`.
    ARNode();
    // Destroys the nodes it owns (and their registry entries), its placeholder and its material
    // handles, and takes its callbacks off a live entity.
    ~ARNode() override;
    ARNode(const ARNode&) = delete;
    ARNode& operator=(const ARNode&) = delete;

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    // The entity's registered node; made, bound and owned by this node when there is none (a camera
    // node for an entity with a camera component). Null for a null entity.
    ARNode* node_for_entity(Entity* entity);
    // Takes the entity's weak reference and puts this unit's per-frame callbacks on it.
    void bind_entity(Entity* entity);
    // Null once the entity has been removed.
    Entity* get_entity() const;

    // Identity and hierarchy.
    std::string get_name() const;
    bool is_empty_node() const { return get_entity() == nullptr; }
    // Depth-first over the entity and its descendants; logs and gives null when none has the name.
    ARNode* sub_node_with_name(const std::string& name);
    // As above, but the placeholder (an empty node) in place of null.
    ARNode* get_sub_node_by_name(const std::string& name);
    ARNode* parent_node();
    // Takes the child's entity from wherever it hangs and makes it a child of this entity. Refused
    // with a log line for a null or gone child, this node's own entity or one of its ancestors.
    void add_sub_node(ARNode* child);
    // Detaches the named descendant and hands it to the current scene's detached entities.
    void remove_sub_node(const std::string& name);
    void reset_transform();
    BoundingBox get_bounding_box() const;
    OBB get_corners() const;

    // Script handlers: function ids, -1 for none.
    void set_update_handler(int function_id);
    // Keeps the function only for "click", "long_press" and "button_state_changed".
    void set_interaction_event_handler(const std::string& event, int function_id);
    int get_interaction_event_handler(const std::string& event) const;
    // The entity's own event table (handle ids); nothing while the entity is gone.
    void set_event_handler(int event, int handler);
    // Calls the "update" function with floor(1 / interval), saturating.
    void call_update_handler(float interval);

    // Pinning and HUD placement; nothing for a null target or a gone entity on either side.
    void pin_to_node(ARNode* target, const ARVec3& offset, const ARVec3& direction);
    void attach_hud_to_node(ARNode* target, float ox, float oy, float oz, float dx, float dy, float dz);
    void unpin();
    void remove_hud_attach() { unpin(); }
    void set_hud_position(float x, float y, bool in_ratio);

    // Components and materials. A type id outside the component kinds adds nothing (logged).
    static constexpr std::size_t k_max_material_handles = 1024;
    bool add_component_to_entity(int type);
    void set_all_component_default_material(bool recursive);
    // 6 mesh, 4 POD model, 5 glTF model; other kinds change nothing, a type id outside the kinds
    // with a log line.
    void set_component_default_material(int type, bool recursive);
    // The handle over the subtree's materials of that name, or all of them for an empty name;
    // kept by the node and handed out again for the same name. Null while the entity is gone.
    ARMaterial* get_material(const std::string& name);
    // The handle over the material of that name in the glTF sub mesh of that name; a new handle at
    // every call, kept under the two names joined. Null (logged) when there is none.
    // A node keeps at most k_max_material_handles handles (every handle it gave out stays valid
    // while it lives); past that both getters give null, with one log line per node: scripts may
    // ask in a loop, and the script VM's memory limit does not see the node's.
    ARMaterial* get_sub_mesh_material(const std::string& material, const std::string& sub_mesh = std::string());
    // Every sub mesh of that name of the glTF model; an empty name shows or hides the whole node.
    void set_sub_mesh_visible(bool visible, const std::string& name = std::string());
    // The first sub mesh of that name; for an empty name, without a model or a live entity, the
    // node's own visibility (logged).
    bool get_sub_mesh_visible(const std::string& name = std::string());

    // Physics: adds or reconfigures the entity's physics component, whose body enters the current
    // scene's world. Nothing while the entity is gone, or without settings (logged).
    void create_physics_body(const std::string& physics_type, const std::string& shape_type, float mass,
                             float restitution, float friction, float shape_scale = 1.0f);
    void create_physics_body(const MapData* settings, int callback_id);
    ARPhysicsBody* get_physics_body() const;
    // The switches "enabled", "sync_physics_position" and "sync_physics_rotation" of the entity's
    // physics component; without one nothing changes and `out` is left as it was.
    void set_physics_property(const std::string& name, bool value);
    void get_physics_property(const std::string& name, bool* out) const;

    // Conveniences over the keys.
    void set_position(float x, float y, float z);
    void set_scale(float x, float y, float z);
    void set_euler_angles(float x, float y, float z);
    // Axis as given (not normalised), angle in degrees.
    void set_rotation(float x, float y, float z, float degrees);
    void set_rotation_by_xyz(float x, float y, float z);
    void rotate_by_xyz(float x, float y, float z);
    void set_world_rotation(float x, float y, float z);
    std::string get_position();
    std::string get_scale();
    std::string get_world_position();
    std::string get_world_scale();
    // Degrees.
    std::string get_world_rotation();
    void reset_rts() { reset_transform(); }
    // 0 visible, 1 transparent, 2 touchable, 4 5 6 the detach flags; others change nothing.
    void set_flag(int flag, bool value);
    void set_visible(bool visible);
    bool get_visible();
    void set_touchable(bool touchable);
    bool get_touchable();
    void set_virtual_color(float r, float g, float b, float a);
    void set_entity_touch_zone_radius(float radius);
    void set_light_direction(float x, float y, float z);
    void set_light_intensity(float intensity);
    void set_material_property(const std::string& key, float value);
    void set_material_vector_property(const std::string& key, const std::string& text);
    // A particle key without its group, the value as text read by the key's kind.
    void set_particle_system_property(const std::string& key, const std::string& text);
    // 0 x, 1 y, 2 z; any other value the zero axis.
    void set_rotate_with_world_axis(int axis);
    void set_rotate_angle_limit(int axis, float min, float max);

    bool get_external_transform_setting_enabled() const { return _external_transform_setting_enabled; }

    // Media and animations. The controllers are refreshed from the entity each time they are
    // handed out; play operations answer the session id, 0 when no session was made.
    ARMediaController* get_media_controller();
    ARAnimationController* get_animation_controller();
    unsigned int play_audio(const ActionPriorityConfig& config, const std::string& path, int repeat_count, float delay,
                            int is_remote, int from_time);
    unsigned int play_audio(const std::string& path, int repeat_count, float delay, int is_remote, int from_time);
    unsigned int play_texture_video(const ActionPriorityConfig& config, const std::string& path, int repeat_count,
                                    float delay, int is_remote, int from_time);
    unsigned int play_texture_video(const std::string& path, int repeat_count, float delay, int is_remote,
                                    int from_time);
    // The play information the platform reported for that audio (video) action; empty otherwise.
    MapData get_audio_play_info(unsigned int id);
    MapData get_video_play_info(unsigned int id);
    unsigned int play_frame_animation(int repeat_count, float delay);
    // A record's repeat count of 0 is written back as 1.
    unsigned int play_rigid_anim(TranslateMotionParam& motion, const ActionPriorityConfig& config);
    unsigned int play_rigid_anim(RotateMotionParam& motion, const ActionPriorityConfig& config);
    unsigned int play_rigid_anim(ScaleMotionParam& motion, const ActionPriorityConfig& config);
    // Plays translate, rotate, scale in that order and answers the first id that is not 0.
    unsigned int play_rigid_anim(TranslateMotionParam& translate, RotateMotionParam& rotate, ScaleMotionParam& scale,
                                 const ActionPriorityConfig& translate_config,
                                 const ActionPriorityConfig& rotate_config, const ActionPriorityConfig& scale_config);
    // A loop flag plays without end (repeat count 0) or once.
    unsigned int play_pod_animation_all(float speed, bool loop, int start_frame, int end_frame, int blend_type = 0,
                                        float blend_time = 0.0f);
    unsigned int play_pod_animation_all(float speed, int repeat_count, int start_frame, int end_frame,
                                        int blend_type = 0, float blend_time = 0.0f);
    unsigned int play_pod_animation_all(float speed, bool loop, const std::string& clip, int blend_type = 0,
                                        float blend_time = 0.0f);
    unsigned int play_pod_animation_all(float speed, int repeat_count, const std::string& clip, int blend_type = 0,
                                        float blend_time = 0.0f);
    // -1 when the record names a clip that no POD model of the subtree has.
    int play_pod_animation_all(const AnimationParam& param, const ActionPriorityConfig& config);
    // By session id, in the media controller first; an unknown id changes nothing.
    void pause_action(unsigned int id);
    void resume_action(unsigned int id);
    void stop_action(unsigned int id);
    void set_action_completion_handler(unsigned int id, int handler);

    // Textures of the entity's first material, sampler "s_texColor".
    void replace_texture(const std::string& path, const std::string& unused, bool as_given = false,
                         bool reload = false);
    // Has the renderer sample GL texture `id` in place of the material's texture.
    void replace_texture_with_id(int id);
    // GL name of one of the entity's textures; 0 when none.
    int get_texture_id(const std::string& name);
    bool update_webview_texture(int value);
    void refresh_texture(const std::string& key);

    // Takes the node out of the node that owns it and hands it to the caller; null for a node no
    // node owns (the owner keeps nothing of it afterwards).
    static std::unique_ptr<ARNode> take_from_owner(ARNode* node);
    // Moves the owned nodes whose entities still live to `heir`, so that script handles of them
    // outlive this node; the rest stay and go with it.
    void hand_live_nodes_to(ARNode& heir);

protected:
    // Destroys the owned nodes (each clears its registry entry); a derived class whose entities die
    // before this base calls it first, so the nodes take their callbacks off the live entities.
    void release_owned_nodes();
    // The empty node handed out in place of a missing one; made by the first `node_for_entity`.
    ARNode* get_placeholder() const { return _placeholder.get(); }

    std::weak_ptr<Entity> _entity;

private:
    friend struct NodeKeys;

    // Every material of the subtree, mesh components first, then the children in order.
    static void collect_materials(Entity* entity, std::vector<std::shared_ptr<NyxaMaterial>>& out);
    // False (logged once per node) once the node keeps k_max_material_handles handles.
    bool may_keep_material();
    ARMaterial* keep_material(const std::string& key, std::unique_ptr<ARMaterial> material);

    // Owned nodes stay until this node goes, also once their entity is gone: a script may still
    // hold one, and a new entity at the same address gets a node of its own beside it.
    std::vector<std::unique_ptr<ARNode>> _owned_nodes;
    // The node whose `_owned_nodes` holds this one; null for a node no node owns.
    ARNode* _owner = nullptr;
    // The address this node is registered under: the entity may be gone when the node goes, and
    // its entry must go with the node all the same.
    Entity* _registered_as = nullptr;
    std::map<std::string, ARMaterial*> _materials;
    // Handles replaced in `_materials` stay valid while the node lives.
    std::vector<std::unique_ptr<ARMaterial>> _material_store;
    bool _material_cap_logged = false;
    std::unique_ptr<ARNode> _placeholder;
    bool _external_transform_setting_enabled = true;
    std::map<std::string, int> _handlers;
    ARMediaController _media_controller;
    ARAnimationController _animation_controller;
};

}  // namespace ae
