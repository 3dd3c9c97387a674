// Feeds arbitrary bytes to the model reader through the memory stream, and poses every model it
// accepts: a model that passed the read must be safe to walk at any frame, node and bone batch,
// and each of its mesh nodes safe to pose and bound as a drawn node is.
#include <cstdint>
#include <memory>

#include "engine/rendering/pod/memory_stream.h"
#include "engine/rendering/pod/pod_pose.h"
#include "engine/rendering/pod/pod_reader_lite.h"

namespace {

void pose(pvr::assets::PODModel& model) {
    const float last = model.num_frames ? static_cast<float>(model.num_frames - 1) : 0.0f;
    for (float frame : {0.0f, last * 0.5f + 0.25f, last}) {
        model.set_current_frame(frame);
        for (uint32_t node = 0; node < model.nodes.size(); ++node) {
            model.get_world_matrix(node);
            // Past the last key too: frames beyond the keys take the last one.
            pvr::assets::PODModel::get_node_animation_matrix(model.nodes[node].animation, model.num_frames + 3, 0.5f);
        }
    }
    for (uint32_t node = 0; node < model.num_mesh_nodes; ++node) {
        const int32_t object = model.nodes[node].object_index;
        if (object < 0) continue;
        const pvr::assets::PODMesh& mesh = model.meshes[object];
        const uint64_t row = mesh.max_bones_per_batch;
        for (uint32_t batch = 0; batch < mesh.bone_batch_bone_counts.size(); ++batch) {
            mesh.get_batch_face_count(batch);
            for (uint32_t bone = 0; bone < mesh.bone_batch_bone_counts[batch]; ++bone) {
                model.get_bone_world_matrix(node, mesh.bone_batches[batch * row + bone]);
            }
        }
        for (size_t i = 0; i < mesh.get_index_count(); ++i) mesh.get_index(i);
    }
    for (uint32_t node = 0; node < model.num_mesh_nodes; ++node) {
        ae::PodPose node_pose;
        node_pose.load(model, node);
        node_pose.set_current_time(node_pose.get_seconds_per_frame() * 1.5f);
        node_pose.update_pose(model, {true, nullptr});
        node_pose.get_bounds();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pvr::assets::PODReaderLite reader(std::make_unique<pvr::MemoryStream>(data, size));
    if (const std::shared_ptr<pvr::assets::PODModel> model = reader.read_asset()) pose(*model);
    return 0;
}
