// glTF models loaded from a case folder the test writes, under a world host with real component
// factories; the model entity is dropped after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/loader/gltf_model_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/world_test_host.h"
#include "gltf_writer.h"
#include "support/test_support.h"

namespace ae::test {

// One triangle in the plane z = 0 from (0, 0) to (1, 1).
inline int triangle_mesh(GltfWriter& file, const std::string& name = "tri", const std::string& primitive_extra = "") {
    // Nine floats make three VEC3 positions, (0,0,0), (1,0,0) and (0,1,0). Because the width is 3
    // and no extra is given, the writer also adds the accessor's "min" and "max".
    const int positions = file.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    // primitive_extra is spliced in right after the attributes object, inside the primitive, so it
    // must start with a comma, as in ",\"material\":0".
    file.meshes.push_back("{\"name\":\"" + name + "\",\"primitives\":[{\"attributes\":{\"POSITION\":" +
                          std::to_string(positions) + "}" + primitive_extra + "}]}");
    // Returns the index of the mesh just appended, which a node names with its "mesh" key.
    return int(file.meshes.size() - 1);
}

// Owns the entity that load_gltf_model returns and keeps the description that is passed to it, so
// tests can change the template before loading.
class GltfModelHolder {
public:
    Entity* load(const std::string& path, const std::string& name = "model") {
        // The name is written into the description before the call, so the loader sees it.
        description._name = name;
        // reset takes ownership of the new entity and destroys any model from an earlier load.
        // Tests that call load in a loop therefore keep only the latest model.
        model.reset(load_gltf_model(path, description));
        return model.get();
    }
    // The model's direct children are its roots. With no model loaded this gives an empty list.
    std::vector<Entity*> roots() const { return model ? model->get_children() : std::vector<Entity*>(); }
    // Returns null when `root` is past the children. Otherwise it gives the root's component
    // looked up by COMPONENT_GLTF_RENDER, cast to GltfRenderComponent.
    GltfRenderComponent* component(size_t root = 0) const {
        const std::vector<Entity*> children = roots();
        return root < children.size()
                   ? static_cast<GltfRenderComponent*>(children[root]->find_component(COMPONENT_GLTF_RENDER))
                   : nullptr;
    }

    NodeInitialData description;
    std::unique_ptr<Entity> model;
};

class GltfLoadTest : public ::testing::Test, public GltfModelHolder {
protected:
    void SetUp() override {
        set_world_host(&host);
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
    }
    // The model is dropped before the host is cleared, so the entity is destroyed while the world
    // host it was built under is still installed.
    void TearDown() override {
        model.reset();
        set_world_host(nullptr);
    }

    WorldTestHost host;
    TempDir folder;
};

}  // namespace ae::test
