// The engine side of the Java 3D classes: the current scene, its nodes and camera, reached
// without a script. Objects cross to Java as their addresses; the address -1 stands for "no
// object" both ways, a lookup that finds nothing gives null (0 on the Java side). Every function
// runs on the caller's thread and expects it to be the render thread, but the blend-shape hand-off,
// which posts to the render thread itself.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <glm/mat4x4.hpp>

#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

class ARCamera;
class ARNode;
class ARScene;

// The address -1, "no object".
template <typename T>
T* no_object() {
    return reinterpret_cast<T*>(static_cast<intptr_t>(-1));
}
// Null and -1 both denote no object: nothing is read or written through either.
inline bool is_no_object(const void* object) { return !object || object == no_object<const void>(); }

// Application level.
// The current application's current scene; -1 without either.
ARScene* ar_application_get_current_scene();
// With a current scene, caches its active camera (null too) and gives it, -1 for null. Without a
// current scene -1: the cache may hold the camera of a scene that has gone since.
ARCamera* ar_application_check_scene_camera_valid();
void ar_application_release_scene_camera();
// The cached camera, for those who watch it; null when empty.
ARCamera* ar_application_cached_scene_camera();
// A camera going away takes itself out of the cache.
void ar_application_forget_scene_camera(const ARCamera* camera);
// The plane scrolls drag entities along, on the current scene's gesture controller; nothing
// without application or scene.
void ar_application_set_move_plane(const ARVec4& plane);
// Posted to the render thread, returning at once: there the current application's face data
// handler (made on first use) gives every model it knows exactly these weights.
void ar_application_set_blend_shape_data(std::unordered_map<std::string, float> weights);

// Scene and camera level. The scene and camera are checked against null and -1 only.
// "root" is always the root node, so a node that is itself named "root" cannot be fetched by name.
ARNode* ar_scene_get_node_by_name(ARScene* scene, const std::string& name);
std::string ar_scene_get_name(ARScene* scene);
ARCamera* ar_scene_get_active_camera(ARScene* scene);
// Every transform of the scene's tree back to its initial value.
void ar_scene_relocate(ARScene* scene);
void ar_scene_set_visible(ARScene* scene, bool visible);
void ar_scene_set_offscreen_guide_work(ARScene* scene, bool working);
// Only a camera whose node has "external_transform_setting_enabled" set takes a view from outside.
void ar_camera_set_view_matrix(ARCamera* camera, const glm::mat4& view);
glm::mat4 ar_camera_get_view_matrix(ARCamera* camera);

}  // namespace ae
