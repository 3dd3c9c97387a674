// A glTF model component for world and script tests, without a file: the sub meshes "wheel"
// (materials "paint" and "rubber") and "door" ("paint"), one primitive per material.
#pragma once

#include <initializer_list>
#include <memory>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"

namespace ae::test {

inline GltfRenderComponent* give_sub_mesh_model(Entity* entity) {
    auto* gltf = static_cast<GltfRenderComponent*>(entity->add_component(COMPONENT_GLTF_RENDER));
    auto sub_mesh = [](const char* name, std::initializer_list<const char*> materials) {
        GltfMesh mesh;
        mesh.name = name;
        for (const char* material : materials) {
            mesh.primitives.push_back(std::make_shared<NyxaMesh>());
            mesh.primitives.back()->material = std::make_shared<NyxaMaterial>(material);
        }
        return mesh;
    };
    gltf->meshes.push_back(sub_mesh("wheel", {"paint", "rubber"}));
    gltf->meshes.push_back(sub_mesh("door", {"paint"}));
    return gltf;
}

}  // namespace ae::test
