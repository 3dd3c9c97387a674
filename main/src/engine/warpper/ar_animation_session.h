// Animation sessions and the controller every script node owns for them. The controller turns an
// animation type ("rigid", "model", "blend_shape", "vertex_animation") and a parameter map into a
// session that drives one executor on the node; for the model kinds it also makes one session per
// child entity, recursively through the children's own controllers, and groups them under the
// node's session. End reports of executors come back through `on_session_end`, which finds the
// session among the live ones by its id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/warpper/ar_base_action_session.h"
#include "engine/warpper/session_capacity.h"

namespace ae {

class AnimationComponent;
class BindingComponent;
class GltfRenderComponent;
class MapData;
class PodRenderComponent;

class ARAnimationSession : public ARBaseActionSession {
public:
    ARAnimationSession();

    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    // Builds the executor and record of `type` from `params`; false (no executor) for null
    // parameters, an unknown type (logged), "alpha", or a branch that lacks what it needs.
    bool set_up(const std::string& host_name, const std::string& type, PodRenderComponent* pod_render,
                AnimationComponent* animation, GltfRenderComponent* gltf_render, const MapData* params,
                const EndCallback& end_callback);
    const std::string& get_animation_type() const { return _animation_type; }

private:
    bool set_up_rigid(const MapData& params, int repeat_count, int forward, int backward);
    bool set_up_clip(const MapData& params, bool blend_shape, PodRenderComponent* pod_render,
                     AnimationComponent* animation, int repeat_count, int forward, int backward);

    std::string _animation_type;
};

class ARAnimationController {
public:
    ARAnimationController();
    // Deletes the sessions; each unlinks itself from its parent and children.
    ~ARAnimationController();
    ARAnimationController(const ARAnimationController&) = delete;
    ARAnimationController& operator=(const ARAnimationController&) = delete;

    // Null when neither the node nor any child got a session, or when the controller is full
    // (session_capacity.h).
    ARAnimationSession* create_animation_session(const std::string& type, const MapData* params);
    // The session of that id; id 0 addresses no session.
    ARAnimationSession* find_session(unsigned int id) const;
    // The end report of every executor and group this controller kind made.
    static void on_session_end(unsigned int id, InsRunResult result);
    // Sessions of all live controllers that have not ended yet.
    static size_t live_session_count();

    void set_name(const std::string& name) { _name = name; }
    const std::string& get_name() const { return _name; }
    // What the node's entity has; each may be null.
    void set_components(PodRenderComponent* pod_render, AnimationComponent* animation, BindingComponent* binding,
                        GltfRenderComponent* gltf_render);
    const std::vector<std::unique_ptr<ARAnimationSession>>& get_sessions() const { return _sessions; }

private:
    void add_child_sessions(ARAnimationSession& session, const std::string& type, const MapData* params);

    std::string _name;
    std::vector<std::unique_ptr<ARAnimationSession>> _sessions;
    SessionCapacity _capacity;
    PodRenderComponent* _pod_render = nullptr;
    AnimationComponent* _animation = nullptr;
    BindingComponent* _binding = nullptr;
    GltfRenderComponent* _gltf_render = nullptr;
};

}  // namespace ae
