/*
 * Loads a glTF file into an entity tree. load_gltf_model reads the file, and convert_gltf_scenes
 * makes one child entity per scene root, attached through the model entity's binding. For each
 * root, add_gltf_node flattens the subtree in pre-order into the render component's node list,
 * parents before children, and adds the mesh of each node that names a valid one. Once the subtree
 * is in, the warping marker is applied and morph targets are prepared. A root whose subtree fails
 * the checks is dropped together with its entity.
 */
#include "engine/loader/gltf_model_loader.h"

#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/transform.hpp>
#include <tiny_gltf.h>

#include "engine/loader/case_paths.h"
#include "engine/loader/gltf_file.h"
#include "engine/loader/gltf_mesh.h"
#include "engine/loader/node_initial_data.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"

namespace ae {

namespace {

constexpr int k_shading_model_warp = 5;

// Returns the entity's component of that type, adding one when absent; the static_cast assumes the
// component stored under type is a T.
template <typename T>
T* get_or_add(Entity& entity, int type) {
    BaseComponent* component = entity.find_component(type);
    if (!component) component = entity.add_component(type);
    return static_cast<T*>(component);
}

// Sets scale to the node's separate scale, or to zero when the node gives a full matrix, since no
// scale is extracted from a matrix.
glm::mat4 local_matrix(const tinygltf::Node& node, glm::vec3& scale) {
    if (node.matrix.size() == 16) {
        glm::mat4 matrix;
        for (int i = 0; i < 16; ++i) glm::value_ptr(matrix)[i] = float(node.matrix[size_t(i)]);
        scale = glm::vec3(0.0f);
        return matrix;
    }
    const std::vector<double>& t = node.translation;
    const std::vector<double>& r = node.rotation;
    const std::vector<double>& s = node.scale;
    const glm::vec3 translation = t.size() == 3 ? glm::vec3(float(t[0]), float(t[1]), float(t[2])) : glm::vec3(0.0f);
    const glm::quat rotation =
        r.size() == 4 ? glm::quat(float(r[3]), float(r[0]), float(r[1]), float(r[2])) : glm::quat(1, 0, 0, 0);
    scale = s.size() == 3 ? glm::vec3(float(s[0]), float(s[1]), float(s[2])) : glm::vec3(1.0f);
    // The order is translation × rotation × scale, so scale applies first.
    return glm::translate(translation) * glm::mat4_cast(rotation) * glm::scale(scale);
}

// The subtree of `root` in depth-first pre-order with each node's parent position, or false when
// it cannot be a node list: a child index outside the file's nodes, a cycle, or too many nodes.
bool walk_subtree(const tinygltf::Model& model, int root, std::vector<std::pair<int, int>>& order) {
    if (root < 0 || size_t(root) >= model.nodes.size()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF root node %d does not exist; skipped\n", root);
        return false;
    }
    // on_path marks only the nodes on the current path, so a node reached through a second parent
    // is listed again rather than treated as a cycle.
    std::vector<bool> on_path(model.nodes.size(), false);
    // Each frame: the node, its position in the order, the next child to visit.
    struct Frame {
        int node;
        size_t next;
    };
    std::vector<Frame> stack{{root, 0}};
    on_path[size_t(root)] = true;
    order.emplace_back(root, -1);
    // positions runs parallel to stack, holding each frame node's index in order, so
    // positions.back() is the next child's parent. Example: root 0 with children 1,2 and node 1
    // with child 3 gives (0,-1),(1,0),(3,1),(2,0).
    std::vector<int> positions{0};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const std::vector<int>& children = model.nodes[size_t(top.node)].children;
        if (top.next == children.size()) {
            on_path[size_t(top.node)] = false;
            stack.pop_back();
            positions.pop_back();
            continue;
        }
        const int child = children[top.next++];
        if (child < 0 || size_t(child) >= model.nodes.size() || on_path[size_t(child)]) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF node %d: child %d %s; root %d skipped\n", top.node, child,
                   child < 0 || size_t(child) >= model.nodes.size() ? "does not exist" : "closes a cycle", root);
            return false;
        }
        // The limit is checked before each append, so one node too many fails the whole root.
        if (order.size() == GltfRenderComponent::k_max_nodes) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF root %d has more than %zu nodes below it; skipped\n", root,
                   GltfRenderComponent::k_max_nodes);
            return false;
        }
        order.emplace_back(child, positions.back());
        positions.push_back(int(order.size() - 1));
        on_path[size_t(child)] = true;
        stack.push_back(Frame{child, 0});
    }
    return true;
}

// Where the file's animations reach the root's entity: their channels belong to the animation
// component, which comes with the animation subsystem; until then they are not converted.
void add_gltf_animations(const tinygltf::Model&, Entity&, GltfRenderComponent&, NodeInitialData&) {}

}  // namespace

// Always returns a new entity that the caller owns; a .glb extension, a path outside the case or a
// failed read leaves it without children.
Entity* load_gltf_model(const std::string& path, NodeInitialData& description) {
    const ParsedFilePath parts = parse_file_path(path);
    auto* entity = new Entity(description._name + "_" + parts.base_name);
    if (parts.extension == "glb" || !path_stays_in_case(path, "glTF model")) return entity;
    const std::string folder = ResourceManager::get_instance()->get_base_path();
    auto model = std::make_shared<tinygltf::Model>();
    if (read_gltf_file(ResourceManager::get_instance()->get_resource_path(path), folder, *model)) {
        convert_gltf_scenes(*model, *entity, parts, description);
    }
    return entity;
}

void convert_gltf_scenes(const tinygltf::Model& model, Entity& model_entity, const ParsedFilePath& parts,
                         NodeInitialData& description) {
    // One template copy serves every root; each primitive's material is copied from it.
    const NyxaMaterial templ = description._material ? *description._material : NyxaMaterial();
    for (const tinygltf::Scene& scene : model.scenes) {
        for (int root : scene.nodes) {
            const std::string& node_name =
                root >= 0 && size_t(root) < model.nodes.size() ? model.nodes[size_t(root)].name : std::string();
            auto entity = std::make_unique<Entity>(description._name + "_" + node_name);
            entity->set_touchable(description._touchable);
            entity->set_transparent(description._transparent_object != 0);
            entity->set_cast_shadow(description.is_shadow_caster(entity->get_name()));
            entity->set_receive_shadow(description.is_shadow_receiver(entity->get_name()));
            auto* component = get_or_add<GltfRenderComponent>(*entity, COMPONENT_GLTF_RENDER);
            // On false the unique_ptr still owns the entity, so skipping destroys it.
            if (!component || !add_gltf_node(*component, model, root, parts, templ, description)) continue;
            add_gltf_animations(model, *entity, *component, description);
            // Runs after the whole subtree is in, so the marker's child and every primitive
            // already exist.
            apply_warping_definition(*component);
            component->prepare_morph_targets();
            BindingComponent* binding = model_entity.ensure_binding();
            // Ownership passes to the binding only when one exists; otherwise the entity is
            // destroyed at the end of this iteration.
            if (binding) binding->add_child(entity.release());
        }
    }
}

bool add_gltf_node(GltfRenderComponent& component, const tinygltf::Model& model, int root, const ParsedFilePath& parts,
                   const NyxaMaterial& templ, const NodeInitialData& description) {
    std::vector<std::pair<int, int>> order;
    if (!walk_subtree(model, root, order)) return false;
    // Parent positions from walk_subtree count within order; adding first turns them into
    // component indices.
    const size_t first = component.nodes.size();
    if (first + order.size() > GltfRenderComponent::k_max_nodes) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF root %d: the model would have more than %zu nodes; skipped\n", root,
               GltfRenderComponent::k_max_nodes);
        return false;
    }
    for (const auto& [index, parent] : order) {
        const tinygltf::Node& source = model.nodes[size_t(index)];
        // at is this node's component index; pre-order puts the parent earlier, so its entry
        // exists for the push below.
        const auto at = uint16_t(component.nodes.size());
        GltfNode node;
        node.id = index;
        node.local = local_matrix(source, node.scale);
        component.nodes.push_back(std::move(node));
        if (parent >= 0) component.nodes[first + size_t(parent)].children.push_back(at);
        component.node_index.emplace(source.name, at);
        // -1 means no mesh. Any other bad index logs, and the node still stays in the tree.
        if (source.mesh == -1) continue;
        if (source.mesh < 0 || size_t(source.mesh) >= model.meshes.size()) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF node %d: mesh %d does not exist; skipped\n", index, source.mesh);
            continue;
        }
        add_gltf_mesh(component, model, at, source, parts, templ, description);
    }
    return true;
}

void apply_warping_definition(GltfRenderComponent& component) {
    const int marker = component.find_node("warpingDefinition");
    // Nothing changes without the marker node or when it has no children; only its first child is
    // the target.
    if (marker < 0 || component.nodes[size_t(marker)].children.empty()) return;
    const uint16_t target = component.nodes[size_t(marker)].children.front();
    const NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    const GpuTextureRef camera = resources ? resources->find_texture(HashedName("cameraBackground")) : nullptr;
    for (GltfMesh& mesh : component.meshes) {
        for (const std::shared_ptr<NyxaMesh>& primitive : mesh.primitives) {
            // Primitives are matched by the component node index they were built with.
            if (primitive->node != target || !primitive->material) continue;
            NyxaMaterial& material = *primitive->material;
            material.program = HashedName("warp");
            material.set_shading_model(k_shading_model_warp);
            // Makes the primitive opaque: transparency off, blending and separate alpha cleared,
            // depth test and write on.
            material.get_params().transparent = 0;
            material.state_flags &= uint8_t(~(NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha));
            material.state_flags |= NyxaMaterial::k_depth_test | NyxaMaterial::k_depth_write;
            // The camera background texture is bound only when the resource system has a live one;
            // otherwise the warp program runs without it.
            if (is_live(camera)) material.set_texture(camera, "s_cameraBackground");
        }
    }
}

}  // namespace ae
