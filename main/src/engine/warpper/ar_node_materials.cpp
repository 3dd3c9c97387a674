// The node's materials: handles over the render materials of its entity's subtree, and the
// default materials its components can be reset to.
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/warpper/ar_material.h"
#include "engine/warpper/ar_node.h"

namespace ae {

namespace {

GltfRenderComponent* gltf_of(Entity* entity) {
    // The cast relies on the component registered under COMPONENT_GLTF_RENDER being a glTF render
    // component. The result is null for a null entity or an entity without that component.
    return entity ? static_cast<GltfRenderComponent*>(entity->find_component(COMPONENT_GLTF_RENDER)) : nullptr;
}

// One kind's step of the default materials: the mesh's or the model's material, or a fresh one for
// every primitive of the glTF model.
void give_default_material(Entity& entity, int type) {
    if (type == COMPONENT_MESH_RENDER) {
        if (auto* mesh = static_cast<MeshRenderComponent*>(entity.find_component(COMPONENT_MESH_RENDER))) {
            // A fresh default material replaces the mesh's; an entity without a mesh component is
            // left unchanged.
            mesh->material = std::make_shared<NyxaMaterial>();
        }
    } else if (type == COMPONENT_POD_RENDER) {
        if (auto* pod = static_cast<PodRenderComponent*>(entity.find_component(COMPONENT_POD_RENDER))) {
            pod->template_material = std::make_shared<NyxaMaterial>();
        }
    } else if (type == COMPONENT_GLTF_RENDER) {
        // The glTF component sets its own defaults, one per primitive, instead of taking a single
        // shared material.
        if (GltfRenderComponent* gltf = gltf_of(&entity)) gltf->set_default_materials();
    }
}

// The steps of `types` on the entity, then on each child depth first; the child list is copied
// first because a material change may not, but a caller's handler could, reshape it.
void give_default_materials(Entity& entity, std::initializer_list<int> types, bool recursive) {
    // Every listed kind is applied to this entity before any child is visited.
    for (int type : types) give_default_material(entity, type);
    if (!recursive) return;
    const std::vector<Entity*> children = entity.get_children();
    for (Entity* child : children) give_default_materials(*child, types, true);
}

}  // namespace

void ARNode::collect_materials(Entity* entity, std::vector<std::shared_ptr<NyxaMaterial>>& out) {
    if (!entity) return;
    // Null materials and null primitives are skipped. A material shared by two components or
    // primitives is pushed once for each.
    if (auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER))) {
        if (mesh->material) out.push_back(mesh->material);
    }
    if (auto* pod = static_cast<PodRenderComponent*>(entity->find_component(COMPONENT_POD_RENDER))) {
        if (pod->template_material) out.push_back(pod->template_material);
    }
    if (GltfRenderComponent* gltf = gltf_of(entity)) {
        for (const GltfMesh& mesh : gltf->meshes) {
            for (const auto& primitive : mesh.primitives) {
                if (primitive && primitive->material) out.push_back(primitive->material);
            }
        }
    }
    for (Entity* child : entity->get_children()) collect_materials(child, out);
}

bool ARNode::may_keep_material() {
    // The cap counts stored handles, including those replaced in `_materials`, not the number of
    // map entries.
    if (_material_store.size() < k_max_material_handles) return true;
    if (!_material_cap_logged) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s holds %zu material handles already: no more are made\n",
               get_name().c_str(), k_max_material_handles);
    }
    // The flag is set after the first refusal, so only that refusal logs.
    _material_cap_logged = true;
    return false;
}

ARMaterial* ARNode::keep_material(const std::string& key, std::unique_ptr<ARMaterial> material) {
    ARMaterial* kept = material.get();
    // The store owns the handle. If the key was already mapped, the entry is overwritten, but the
    // old handle stays in the store.
    _material_store.push_back(std::move(material));
    _materials[key] = kept;
    return kept;
}

ARMaterial* ARNode::get_material(const std::string& name) {
    Entity* entity = get_entity();
    if (!entity) return nullptr;
    // The empty name and the entity's own name share one handle over every material.
    const std::string& key = name.empty() ? entity->get_name() : name;
    auto found = _materials.find(key);
    // A cached handle is returned even past the cap, because the cap is checked only on a miss
    // below.
    if (found != _materials.end() && found->second) return found->second;
    if (!may_keep_material()) return nullptr;
    std::vector<std::shared_ptr<NyxaMaterial>> all;
    collect_materials(entity, all);
    // Keeps only the materials whose name matches. When none matches, the handle covers an empty
    // list and is still cached under that name.
    if (!name.empty()) {
        std::vector<std::shared_ptr<NyxaMaterial>> named;
        for (auto& material : all) {
            if (material->get_name() == name) named.push_back(material);
        }
        all.swap(named);
    }
    return keep_material(key, std::make_unique<ARMaterial>(all));
}

ARMaterial* ARNode::get_sub_mesh_material(const std::string& material, const std::string& sub_mesh) {
    // The cap is checked before the lookup, so past the cap even a sub mesh that exists gives
    // null.
    if (!may_keep_material()) return nullptr;
    GltfRenderComponent* gltf = gltf_of(get_entity());
    // The component takes the sub mesh name first and the material name second, the reverse of
    // this method's parameters.
    std::shared_ptr<NyxaMaterial> found = gltf ? gltf->get_sub_mesh_material(sub_mesh, material) : nullptr;
    if (!found) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "could not find a sub mesh's material :%s\n", sub_mesh.c_str());
        return nullptr;
    }
    AE_LOG(LEVEL_DEBUG, MODULE_DEFAULT, "find a sub mesh's material :%s", material.c_str());
    // A new handle is stored on every call. For example, material "metal" in sub mesh "body" is
    // kept under the key "metalbody".
    return keep_material(material + sub_mesh, std::make_unique<ARMaterial>(std::vector<std::shared_ptr<NyxaMaterial>>{found}));
}

void ARNode::set_sub_mesh_visible(bool visible, const std::string& name) {
    if (name.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "could not find a sub mesh :%s\n", name.c_str());
        // With an empty name, the error is logged and the whole node is shown or hidden through
        // its "visible" key.
        set_property_bool("visible", visible);
        return;
    }
    // Without a glTF component, or while the entity is gone, nothing changes and no log line is
    // written.
    if (GltfRenderComponent* gltf = gltf_of(get_entity())) gltf->set_sub_mesh_visible(name, visible);
}

bool ARNode::get_sub_mesh_visible(const std::string& name) {
    GltfRenderComponent* gltf = gltf_of(get_entity());
    if (name.empty() || !gltf) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "could not find a sub mesh :%s\n", name.c_str());
        return get_property_bool("visible");
    }
    return gltf->get_sub_mesh_visible(name);
}

void ARNode::set_all_component_default_material(bool recursive) {
    if (Entity* entity = get_entity()) {
        give_default_materials(*entity, {COMPONENT_MESH_RENDER, COMPONENT_POD_RENDER, COMPONENT_GLTF_RENDER}, recursive);
    }
}

void ARNode::set_component_default_material(int type, bool recursive) {
    // The type id is checked before the entity. A valid id of a kind other than mesh, POD or glTF
    // passes this check, but the per-kind step ignores it.
    if (!is_component_type_id(type)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "no component kind has the type id %d: no default material\n", type);
        return;
    }
    if (Entity* entity = get_entity()) give_default_materials(*entity, {type}, recursive);
}

}  // namespace ae
