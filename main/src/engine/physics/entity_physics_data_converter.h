// Turns what an entity draws into physics data: the triangle meshes of its POD and glTF models
// become mesh parts of a shape, and the joint tree below a named joint of a glTF model becomes a
// skeleton. It holds no state; the physics component keeps one for its configuration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/physics/physics_mesh_part.h"

namespace ae {

class Entity;
class GltfModelSource;
class PodMeshSource;

class EntityPhysicsDataConverter {
public:
    // Appends the meshes of `entity` and of its binding children, depth first: for each entity the
    // first POD model's mesh (copied), then every primitive part of the first glTF model (taken
    // over). Each part is placed by `matrix` times its model transform.
    void collect_mesh_parts(Entity* entity, std::vector<std::unique_ptr<PhysicsMeshPart>>& parts,
                            const glm::mat4& matrix);
    // Fills `skeleton` breadth first from the joints below `root_name`; a null model does nothing,
    // an unknown name logs and leaves it as it was.
    void convert_joints(GltfModelSource* model, PhysicsSkeleton& skeleton, const std::string& root_name);

    // The view of an entity's first component of the kind, or null.
    static PodMeshSource* find_pod_model(Entity* entity);
    static GltfModelSource* find_gltf_model(Entity* entity);

private:
    void _collect_pod(PodMeshSource& model, std::vector<std::unique_ptr<PhysicsMeshPart>>& parts,
                      const glm::mat4& matrix);
    void _collect_gltf(GltfModelSource& model, std::vector<std::unique_ptr<PhysicsMeshPart>>& parts,
                       const glm::mat4& matrix);
};

}  // namespace ae
