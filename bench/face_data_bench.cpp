// One face result through the face data handler's per-frame step (one face with its 190 feature
// points requested, a head pose and 60 joints posed into the face's glTF model), against the bare
// baseline: a loop filling the same message map and writing the same 60 matrices into the model's
// node list by position. The ratio is what the handler's bookkeeping, name lookups and message
// dispatch cost over the data it moves.
#include <benchmark/benchmark.h>

#include <glm/gtc/type_ptr.hpp>

#include <string>
#include <vector>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/face_result.h"
#include "engine/base/data/landmark.h"
#include "engine/base/data/landmark_slot.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "engine/warpper/ar_scene.h"
#include "interleaved_ratio.h"

namespace {

// The model gets 60 named joints, and the one tracked face gets 190 points, each at (1, 2, 3).
constexpr int kJoints = 60;
constexpr int kPoints = 190;

std::string joint_name(int joint) { return "joint_" + std::to_string(joint); }

// Gives a column-major translation-only matrix that moves joint t to (t, 2t, 3t); joint 4 gives
// (4, 8, 12). The bare side divides the translation by 100, giving (0.04, 0.08, 0.12).
ae::FaceMatrix44 joint_matrix(int joint) {
    const float t = float(joint);
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t, 2 * t, 3 * t, 1};
}

void BM_FaceDataUpdate(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    // The benchmark host stays current until the block below has torn the scene down; only then is
    // the previous host restored.
    ae::set_world_host(&host);
    {
        ae::ARApplication* app = ae::ARApplication::shared_application();
        auto* scene = new ae::ARScene();
        app->append_scene(scene);
        app->add_scene("bench", scene);
        app->set_current_scene_by_name("bench");
        host.set_current_scene(scene);
        auto* root = new ae::Entity("root");
        scene->add_entity(root);
        auto* entity = new ae::Entity("face_RootNode");
        root->ensure_binding()->add_child(entity);
        auto* model = static_cast<ae::GltfRenderComponent*>(entity->add_component(ae::COMPONENT_GLTF_RENDER));
        // `nodes` is sized to the joint count, and `node_index` maps each joint name to its
        // position, so node i is joint_i.
        model->nodes.resize(kJoints);
        for (int joint = 0; joint < kJoints; ++joint) model->node_index.emplace(joint_name(joint), joint);

        ae::FacePoseRecord pose{};
        // Diagonal entries 0, 5, 10 and 15 of the 16-float pose are set, which makes the head pose
        // the identity.
        pose.head_pose[0] = pose.head_pose[5] = pose.head_pose[10] = pose.head_pose[15] = 1;
        ae::FaceResult result{};
        result.status = 200;
        result.face_ids = {1};
        result.poses = {&pose};
        result.landmarks.assign(1, std::vector<ae::FacePoint3>(kPoints, ae::FacePoint3{1, 2, 3}));
        ae::LandMark::get_instance()->set_face_data(&result, 0, 0, 0, 1);
        ae::LandMarkSlot* slot = ae::LandMark::get_instance()->get_current_face_result();
        // The joint matrices are written between try_take and release: one name-to-matrix map for
        // the single face.
        slot->try_take();
        slot->named_transforms.assign(1, {});
        for (int joint = 0; joint < kJoints; ++joint) slot->named_transforms[0][joint_name(joint)] = joint_matrix(joint);
        slot->release();

        ae::ARFaceDataHandler handler;
        // Only "feature_points" is requested, matching the one point array that the bare message
        // builds.
        handler.register_face_data("feature_points");
        ae::bench::time_interleaved_against_bare(
            state,
            [&] {
                // Each call first marks the slot unconsumed again, so every timed update finds the
                // same unconsumed face data as the first.
                slot->set_consumed(false);
                handler.update_face_data();
            },
            [&] {
                ae::MapData message;
                message.put_string("event_name", "entire_face_data");
                ae::ArrayData poses("mat44");
                poses.push_mat44(ae::ARMat44(glm::make_mat4(slot->head_poses[0].data())));
                ae::MapData head;
                head.put_array_data("head_pose_array", poses);
                head.put_int("head_pose_num", 1);
                message.put_map_data("face_headpose", head);
                ae::ArrayData faces("array_data");
                ae::ArrayData points("vec3");
                for (const ae::FacePoint3& point : slot->landmarks[0]) points.push_vec3(ae::ARVec3(point.x, point.y, point.z));
                faces.push_array_data(points);
                message.put_array_data("feature_points", faces);
                message.put_int("bool_face_headpose", 1);
                message.put_int("bool_on_face_track_state_change", 0);
                message.put_int("bool_on_face_action", 0);
                // Matrices are written in the map's iteration order by position, not looked up
                // through `node_index`. This costs the bare side no name lookups while it still
                // fills all 60 nodes.
                int node = 0;
                for (const auto& entry : slot->named_transforms[0]) {
                    glm::mat4 matrix = glm::make_mat4(entry.second.data());
                    // The translation column is replaced by the stored translation divided by 100,
                    // with w set to 1.
                    matrix[3] = glm::vec4(entry.second[12] / 100, entry.second[13] / 100, entry.second[14] / 100, 1);
                    model->nodes[size_t(node++)].local = matrix;
                }
                benchmark::DoNotOptimize(message);
            });
        // One face result is counted per iteration, so items per second is face updates per
        // second.
        state.SetItemsProcessed(state.iterations());
        host.set_current_scene(nullptr);
        // The scene and its model go with the application, while their component kinds live.
        ae::ARApplicationController::destroy_instance();
    }
    ae::set_world_host(previous);
}
BENCHMARK(BM_FaceDataUpdate);

}  // namespace
