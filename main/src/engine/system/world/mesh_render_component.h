// Draws one mesh with one renderer material on its entity: built-in shapes and plain meshes from
// the loaders and scripts, and the quads of screen images. It keeps the CPU mesh it was given with
// the local box fitted to its positions, builds the device mesh from it, and every frame sets the
// material's render state from the entity's flags and queues one draw.
//
// The material is shared with whoever set it and rewritten in place every frame; the queued draw
// holds that same material.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/system/world/component_with_data.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class Material;
class Mesh;
class NyxaMaterial;
struct NyxaMesh;

class MeshRenderComponent : public Component<cproto::MeshRenderComponentData> {
public:
    using Component::Component;

    // Keeps the mesh and makes a new device mesh from it; with `fit_bounds` the local box becomes
    // the box of its vertex positions (the first three floats of each vertex). An empty pointer
    // changes nothing.
    void set_mesh(std::shared_ptr<Mesh> mesh, bool fit_bounds);
    const std::shared_ptr<Mesh>& get_mesh() const { return _mesh; }
    // Draws a device mesh built elsewhere (a script's ribbon) from now on, with `box` as its local
    // box; the CPU mesh is left as it is. An empty pointer changes nothing.
    void set_gpu_mesh(std::shared_ptr<NyxaMesh> mesh, const EntityBox& box);
    const std::shared_ptr<NyxaMesh>& get_gpu_mesh() const { return _gpu_mesh; }
    const EntityBox& get_local_bounds() const { return _local_box; }
    const glm::mat4& get_local_matrix() const { return _local_matrix; }

    // Queues the draw: nothing while the entity is hidden, the component disabled, or material or
    // mesh missing.
    void render(float rate) override;

    // Points the GL material's sampler at a GL texture made elsewhere: the slot of that name takes
    // a texture wrapping it (added when missing). Gives the sampler's location in the material's
    // pass-0 shader, negative (and nothing changed) when the shader lacks it or there is none.
    int bind_gl_texture(const std::string& sampler, uint32_t gl_name);

    std::shared_ptr<NyxaMaterial> material;
    // The direct-GL renderer's material; drawing does not read it.
    std::shared_ptr<Material> gl_material;
    std::array<float, 4> color_factor{1, 1, 1, 1};
    bool enabled = true;

private:
    void set_draw_state(NyxaMaterial& target) const;

    std::shared_ptr<Mesh> _mesh;
    std::shared_ptr<NyxaMesh> _gpu_mesh;
    EntityBox _local_box;
    glm::mat4 _local_matrix{1.0f};
};

}  // namespace ae
