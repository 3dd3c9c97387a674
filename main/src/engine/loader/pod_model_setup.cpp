/*
 * Turns a loaded model file into an entity tree for a "pod" node. create_pod_model_entity resolves
 * and loads the model, then builds one renderer material per model material. It then asks
 * create_pod_node_entity for each mesh node. create_pod_node_entity memoises entities in
 * PodModelSetup::entities and builds a node's ancestors on demand, attaching each child to its
 * parent. Materials must exist before any node entity is made, because node entities pick their
 * template material by index. The root entity binds the topmost ancestor of every mesh node.
 */
#include "engine/loader/pod_model_setup.h"

#include "engine/loader/case_paths.h"
#include "engine/loader/material_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/pod/model_cache.h"
#include "engine/rendering/pod/pod_model.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

using pvr::assets::PODMaterial;
using pvr::assets::PODModel;

// Passed to make_default_path when the node names no mesh file of its own.
constexpr int k_model_resource_type = 4;
// Sampler flags for a "map" texture from the overrides; the model's own diffuse texture is loaded
// with flags 0.
constexpr uint32_t k_map_sampler_flags = 10;

// Lighting by the override's material type: Lambert and Phong shade Blinn-Phong, physical shades
// PBR, every other type is unlit.
enum MaterialTypeCode { k_type_lambert = 5, k_type_phong = 7, k_type_physical = 8 };

// Define names and values written into each material's defines map; make_material always sets the
// mesh type and shadow mapping, and sets the lighting define by material type.
const HashedName k_mesh_type("NYXA_MESH_TYPE");
const HashedName k_mesh_rigid("NYXA_MESH_RIGID");
const HashedName k_shadow_mapping("NYXA_SHADOW_MAPPING");
const HashedName k_disabled("NYXA_DISABLED");
const HashedName k_lighting("NYXA_MESH_LIGHTING");
const HashedName k_lighting_none("NYXA_LIGHTING_NONE");
const HashedName k_lighting_blinn("NYXA_LIGHTING_BLINN");
const HashedName k_lighting_pbr("NYXA_LIGHTING_PBR");

// Returns an empty string when the node has no material or no texture folder. Otherwise it ensures
// a trailing '/', so "tex" becomes "tex/" and "tex/" is unchanged, letting callers append file
// names directly.
std::string texture_directory(const NodeInitialData& node) {
    std::string directory = node._material ? node._material->texture_dir : std::string();
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// Starts from a copy of the node's material when it has one, otherwise from a default material. A
// "map" texture slot in the overrides is set after the model's diffuse texture under the same
// sampler name "s_texColor", so it replaces it, and of several "map" slots the last one wins.
std::shared_ptr<NyxaMaterial> make_material(const NodeInitialData& node, const PODModel& model,
                                            const PODMaterial& pod, const MaterialOverrides& overrides,
                                            const std::string& directory) {
    auto material = node._material ? std::make_shared<NyxaMaterial>(*node._material) : std::make_shared<NyxaMaterial>();
    material->set_name("mesh");
    material->defines[k_mesh_type] = k_mesh_rigid;
    material->defines[k_shadow_mapping] = k_disabled;
    // A negative or out-of-range texture index leaves the material without a model texture.
    if (pod.diffuse_texture >= 0 && size_t(pod.diffuse_texture) < model.textures.size()) {
        material->set_texture(load_case_texture(directory + model.textures[size_t(pod.diffuse_texture)].str(), 0),
                              "s_texColor");
    }
    // Overrides are looked up by the model material's name. A name with no entry gets a default
    // MaterialExtend, which takes the default branch of the switch below.
    const auto found = overrides.find(pod.name.str());
    const MaterialExtend extend = found != overrides.end() ? found->second : MaterialExtend();
    for (const TextureSlotInfo& slot : extend.texture_slots) {
        if (slot.sampler_name == "map") {
            material->set_texture(load_case_texture(directory + slot.texture_name, k_map_sampler_flags), "s_texColor");
        }
    }
    MaterialParams& params = material->get_params();
    params.base_color[0] = pod.diffuse.r;
    params.base_color[1] = pod.diffuse.g;
    params.base_color[2] = pod.diffuse.b;
    params.base_color[3] = pod.opacity;
    // || binds tighter than ?:, so either flag gives 1. For example, opacity 0.5 with no override
    // flag gives transparent = 1.
    params.transparent = extend.transparent || pod.opacity < 1.0f ? 1 : 0;
    switch (extend.material_type) {
        case k_type_lambert:
        case k_type_phong:
            material->set_shading_model(1);
            material->defines[k_lighting] = k_lighting_blinn;
            params.blinn_phong[1] = extend.shininess;
            break;
        // Both cube samplers get the same "cubemap" texture. That texture is null when the
        // resource system is absent or has no such texture.
        case k_type_physical: {
            params.roughness = extend.roughness;
            params.metallic = extend.metalness;
            material->defines[k_lighting] = k_lighting_pbr;
            material->set_shading_model(2);
            NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
            const GpuTextureRef cube = resources ? resources->find_texture(HashedName("cubemap")) : nullptr;
            material->set_texture(cube, "s_cubeIrradiance");
            material->set_texture(cube, "s_cubeRadiance");
            break;
        }
        default:
            material->set_shading_model(0);
            material->defines[k_lighting] = k_lighting_none;
            break;
    }
    // Copies exactly four offset/repeat values into tex_flip.
    for (int i = 0; i < 4; ++i) material->tex_flip[size_t(i)] = extend.offset_repeat[i];
    return material;
}

// The part of a path up to its last '/', or the whole path when it has none.
std::string folder_of(const std::string& path) {
    // For example, "models/car.pod" gives "models".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

}  // namespace

// Returns null before allocating anything in these cases: no model cache, an empty model_file, a
// mesh file that path_stays_in_case rejects, a model that fails to load, or a model with zero mesh
// nodes.
Entity* create_pod_model_entity(const NodeInitialData& node, const std::string& model_file,
                                const std::string& entity_name, const MaterialOverrides& overrides) {
    PodModelCache* cache = world_pod_model_cache();
    if (!cache || model_file.empty()) return nullptr;
    if (!node._mesh_file_name.empty() && !path_stays_in_case(node._mesh_file_name, "model")) return nullptr;
    ResourceManager* resources = ResourceManager::get_instance();
    // With no mesh file name, the path comes from model_file and the resource type; otherwise it
    // is the resource base path followed by the node's mesh file name.
    const std::string path = node._mesh_file_name.empty()
                                 ? resources->make_default_path(model_file, k_model_resource_type)
                                 : resources->get_base_path() + node._mesh_file_name;
    const std::shared_ptr<PODModel> model = load_pod_model(*cache, path);
    if (!model || model->num_mesh_nodes == 0) return nullptr;

    auto* root = new Entity(model_file);
    root->set_transparent(node._transparent_object != 0);
    // A transform is added only when the entity lacks one, so an existing transform component is
    // never duplicated.
    if (!root->find_component(COMPONENT_TRANSFORM)) root->add_component(COMPONENT_TRANSFORM);
    BindingComponent* binding = root->ensure_binding();

    // The setup holds references to node, model and overrides, so it must not outlive this call,
    // which owns the model pointer.
    PodModelSetup setup{node, *model, overrides, model_file, entity_name, {}, {}};
    // Null slots mark nodes not yet built; create_pod_node_entity relies on this to build each
    // node once.
    setup.entities.assign(model->nodes.size(), nullptr);
    const std::string directory = texture_directory(node);
    for (const PODMaterial& material : model->materials) {
        setup.materials.push_back(make_material(node, *model, material, overrides, directory));
    }
    // Mesh nodes are taken to be the first num_mesh_nodes entries of nodes.
    for (uint32_t j = 0; j < model->num_mesh_nodes; ++j) {
        // A null result happens only when j is not below nodes.size(); that node is then skipped.
        if (!create_pod_node_entity(setup, j)) continue;
        // The reader refuses parent cycles, so the walk ends at a root.
        uint32_t top = j;
        while (model->nodes[top].parent_index >= 0) top = uint32_t(model->nodes[top].parent_index);
        binding->add_child(setup.entities[top]);
    }
    return root;
}

// Builds the entity for one node, then recursively makes sure its parent exists and binds this
// entity under it. Nodes without a parent stay unbound here; create_pod_model_entity binds them to
// the root.
Entity* create_pod_node_entity(PodModelSetup& setup, uint32_t index) {
    if (index >= setup.entities.size()) return nullptr;
    // Siblings sharing an ancestor get the same ancestor entity instead of a second copy.
    if (setup.entities[index]) return setup.entities[index];
    const pvr::assets::PODNode& pod = setup.model.nodes[index];
    const NodeInitialData& node = setup.node;
    // For example, an entity_name of "car" and a node named "wheel" give "car_wheel".
    auto* entity = new Entity(setup.entity_name + "_" + pod.name.str());
    entity->set_transparent(node._transparent_object != 0);
    BaseComponent* added = entity->find_component(COMPONENT_POD_RENDER);
    if (!added) added = entity->add_component(COMPONENT_POD_RENDER);
    auto* component = static_cast<PodRenderComponent*>(added);
    if (component) {
        component->set_clips(node._animation_list);
        component->set_model_name(setup.model_file);
        component->set_node_name(pod.name.str());
        component->set_texture_path(node._material ? node._material->texture_dir : std::string());
        component->set_model_path(folder_of(node._mesh_file_name));
        // An out-of-range or negative material index leaves template_material as the component
        // already had it.
        if (pod.material_index >= 0 && size_t(pod.material_index) < setup.materials.size()) {
            component->template_material = setup.materials[size_t(pod.material_index)];
        }
        // Lighting defaults to on when the node has no GL material.
        const bool lights = node._gl_material ? node._gl_material->lights_enabled() : true;
        component->load_model(&setup.overrides, lights, node._name);
    }
    setup.entities[index] = entity;
    // Touchability and shadow casting and receiving are looked up per model node by that node's
    // name.
    entity->set_touchable(node.is_sub_node_touchable(pod.name.str()));
    entity->set_cast_shadow(node.is_shadow_caster(pod.name.str()));
    entity->set_receive_shadow(node.is_shadow_receiver(pod.name.str()));
    if (pod.parent_index >= 0) {
        if (Entity* parent = create_pod_node_entity(setup, uint32_t(pod.parent_index))) {
            parent->ensure_binding()->add_child(entity);
        }
    }
    return entity;
}

}  // namespace ae
