// The mesh render component's draw: the device mesh made from the CPU mesh, the render state it
// writes into its material from the entity's flags, the draw it queues, and the subtree operations
// that reach its colour and material.
#include "engine/system/world/mesh_render_component.h"

#include <gtest/gtest.h>

#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/preview_size.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/transform_component.h"
#include "world_render_fixture.h"

namespace ae::test {
namespace {

// Records, when effects are applied, what the material then holds of "u_cameraSize".
class CameraSizeProbe : public BaseEffect {
public:
    // Takes the vertex-animation slot and reports into a vector that the test owns; the probe
    // never owns it.
    explicit CameraSizeProbe(std::vector<float>* seen) : BaseEffect(EffectSlot::VertexAnim, true), _seen(seen) {}
    // Clones share the same vector, so whichever copy runs reports to the test.
    std::unique_ptr<BaseEffect> clone() const override { return std::make_unique<CameraSizeProbe>(_seen); }
    // Copies the four floats of u_cameraSize, or empties the vector when the material has no such
    // uniform, since assign over two null pointers is an empty range.
    void apply(MaterialEffects&, NyxaMaterial& material, float) override {
        const float* size = material.get_uniform("u_cameraSize");
        _seen->assign(size ? size : nullptr, size ? size + 4 : nullptr);
    }

private:
    std::vector<float>* _seen;
};

// drawn() gives an entity a mesh render component and a fresh material. The mesh is the built-in
// cube, set on the GL thread because set_mesh builds device buffers. child_of() hangs a new entity
// under a parent's binding.
class MeshRenderTest : public WorldRenderTest {
protected:
    // An entity with a mesh render component drawing the built-in cube with a new material.
    MeshRenderComponent* drawn(Entity* entity) {
        auto* mesh = static_cast<MeshRenderComponent*>(entity->add_component(COMPONENT_MESH_RENDER));
        on_gl([&] { mesh->set_mesh(ResourceManager::get_instance()->get_builtin_primitives()->get_mesh(1), true); });
        mesh->material = std::make_shared<NyxaMaterial>();
        return mesh;
    }
    MeshRenderComponent* drawn(const char* name) { return drawn(make_entity(name)); }
    Entity* child_of(Entity* parent, const char* name) {
        auto* child = new Entity(name);
        parent->ensure_binding()->add_child(child);
        return child;
    }
    // The draws queued on the host during this test.
    const std::vector<MeshDrawEntry>& draws() const { return host.queue.get_mesh_draws(); }
};

// 24 vertices are 4 per face of the cube, and 36 indices are 12 triangles. The unit cube's box has
// half extents 0.5.
TEST_F(MeshRenderTest, SetMeshBuildsTheDeviceMeshAndFitsTheBox) {
    MeshRenderComponent* mesh = drawn("cube");
    ASSERT_NE(mesh->get_gpu_mesh(), nullptr);
    ASSERT_EQ(mesh->get_gpu_mesh()->vertex_buffers.size(), 1u);
    EXPECT_EQ(mesh->get_gpu_mesh()->vertex_buffers[0]->count, 24u);
    ASSERT_NE(mesh->get_gpu_mesh()->index_buffer, nullptr);
    EXPECT_EQ(mesh->get_gpu_mesh()->index_buffer->count, 36u);
    EXPECT_EQ(mesh->get_local_bounds().half_extents, glm::vec3(0.5f));
    // A new mesh replaces the device mesh; an empty one changes nothing.
    const std::shared_ptr<NyxaMesh> first = mesh->get_gpu_mesh();
    on_gl([&] { mesh->set_mesh(ResourceManager::get_instance()->get_builtin_primitives()->get_mesh(2), true); });
    EXPECT_NE(mesh->get_gpu_mesh(), first);
    // The second built-in mesh is flat, so its box has no height.
    EXPECT_EQ(mesh->get_local_bounds().half_extents, glm::vec3(0.5f, 0.0f, 0.5f));
    const std::shared_ptr<NyxaMesh> second = mesh->get_gpu_mesh();
    // A null mesh is skipped, so no GL work is needed and the previous device mesh stays.
    mesh->set_mesh(nullptr, true);
    EXPECT_EQ(mesh->get_gpu_mesh(), second);
}

// Each render recomputes the pass bits and the state flags. An opaque draw gets 0x1, 0x4, 0x8 and
// 0x20, and a parent with a HUD adds 0x10. Any transparency, from the entity or the material,
// swaps these for 0x2 plus 0x20 and turns on blending with separate alpha.
TEST_F(MeshRenderTest, EntityFlagsSetThePassesAndTheDrawState) {
    const struct {
        const char* what;
        bool entity_transparent;
        bool material_transparent;
        bool under_hud;
        uint32_t pass;
        bool blend;
        bool depth_write;
    } cases[] = {
        {"opaque, casting and receiving", false, false, false, 0x1 | 0x4 | 0x8 | 0x20, false, true},
        {"the same under a screen parent", false, false, true, 0x1 | 0x4 | 0x8 | 0x10 | 0x20, false, true},
        // Transparent draws never take part in the shadow map, and an entity that is transparent
        // itself keeps testing depth without writing it.
        {"a transparent entity", true, false, false, 0x2 | 0x20, true, false},
        {"a transparent material", false, true, false, 0x2 | 0x20, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* parent = make_entity("parent");
        // A parent with a HUD component is the screen parent.
        if (c.under_hud) parent->add_component(COMPONENT_HUD);
        Entity* entity = child_of(parent, "mesh");
        entity->set_transparent(c.entity_transparent);
        MeshRenderComponent* mesh = drawn(entity);
        mesh->material->get_params().transparent = c.material_transparent ? 1 : 0;
        mesh->render(0.03f);
        const NyxaMaterial& material = *mesh->material;
        EXPECT_EQ(material.pass_bits, c.pass);
        EXPECT_EQ((material.state_flags & NyxaMaterial::k_blend) != 0, c.blend);
        EXPECT_EQ((material.state_flags & NyxaMaterial::k_separate_alpha) != 0, c.blend);
        EXPECT_NE(material.state_flags & NyxaMaterial::k_depth_test, 0);
        EXPECT_EQ((material.state_flags & NyxaMaterial::k_depth_write) != 0, c.depth_write);
        // The blend factors are checked as the numbers the material holds.
        if (c.blend) {
            EXPECT_EQ(material.blend_src_rgb, 4u);
            EXPECT_EQ(material.blend_dst_rgb, 5u);
            EXPECT_EQ(material.blend_src_alpha, 1u);
            EXPECT_EQ(material.blend_dst_alpha, 1u);
        }
    }
}

// Bits another owner set, here the outline bit, survive each recompute, and the rest follows the
// entity. With receive_shadow off, 0x8 drops out of the opaque set. Turning the entity transparent
// in the next frame swaps to 0x2 | 0x20 while the outline stays.
TEST_F(MeshRenderTest, PassBitsFollowTheEntityFromFrameToFrameAndKeepTheEffectsOwn) {
    Entity* entity = make_entity("mesh");
    MeshRenderComponent* mesh = drawn(entity);
    mesh->material->pass_bits = pass_bit::k_outline;
    mesh->material->options = 0;
    entity->set_receive_shadow(false);
    mesh->render(0.03f);
    // The new material's glow comes from its bloom effect, which sets the option it reads.
    EXPECT_EQ(mesh->material->pass_bits, pass_bit::k_outline | 0x1 | 0x4 | 0x20);
    entity->set_transparent(true);
    mesh->render(0.03f);
    EXPECT_EQ(mesh->material->pass_bits, pass_bit::k_outline | 0x2 | 0x20);
}

// Bit 0x1 of cull_flags follows the host's cull_face setting, and setting the entity's record flag
// clears state bit 0x40. Both are read afresh on each render.
TEST_F(MeshRenderTest, CullingAndTheRecordFlagReachTheMaterial) {
    Entity* entity = make_entity("mesh");
    MeshRenderComponent* mesh = drawn(entity);
    mesh->render(0.03f);
    EXPECT_EQ(mesh->material->cull_flags & 0x1, 0);
    EXPECT_NE(mesh->material->state_flags & 0x40, 0);
    host.cull_face = true;
    entity->set_record_flag(true);
    mesh->render(0.03f);
    EXPECT_EQ(mesh->material->cull_flags & 0x1, 1);
    EXPECT_EQ(mesh->material->state_flags & 0x40, 0);
}

// The world box is the local unit box moved and scaled by the world matrix: centre (10, 0, 0),
// half extents 0.5 * 4 = 2.
TEST_F(MeshRenderTest, TheQueuedDrawHoldsTheMeshMaterialColourMatrixAndWorldBox) {
    Entity* entity = make_entity("mesh");
    auto* transform = static_cast<TransformComponent*>(entity->add_component(COMPONENT_TRANSFORM));
    transform->position = glm::vec3(10, 0, 0);
    transform->scale = glm::vec3(4);
    entity->update_transform(0.03f);
    MeshRenderComponent* mesh = drawn(entity);
    mesh->color_factor = {0.5f, 0.25f, 1.0f, 0.75f};
    mesh->render(0.03f);
    ASSERT_EQ(draws().size(), 1u);
    const MeshDrawEntry& draw = draws()[0];
    EXPECT_EQ(draw.mesh, mesh->get_gpu_mesh());
    EXPECT_EQ(draw.material, mesh->material);
    EXPECT_EQ(draw.bone_count, 0);
    EXPECT_EQ(draw.bone_matrices, nullptr);
    EXPECT_EQ(draw.color, glm::vec4(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(draw.model, entity->get_world_matrix());
    // Without bones, the draw carries no bone matrices and an identity second matrix.
    EXPECT_EQ(draw.second, glm::mat4(1.0f));
    EXPECT_EQ(glm::vec3(draw.box_center[0], draw.box_center[1], draw.box_center[2]), glm::vec3(10, 0, 0));
    EXPECT_EQ(glm::vec3(draw.box_half_extents[0], draw.box_half_extents[1], draw.box_half_extents[2]), glm::vec3(2));
    EXPECT_FALSE(draw.plain);
}

// A component queues nothing when its entity or an ancestor is hidden, when it is disabled, or
// when it has no material or no mesh.
TEST_F(MeshRenderTest, HiddenDisabledOrIncompleteComponentsQueueNothing) {
    MeshRenderComponent* hidden = drawn("hidden");
    hidden->get_entity()->set_visible(false);
    Entity* parent = make_entity("hidden parent");
    parent->set_visible(false);
    MeshRenderComponent* hidden_below = drawn(child_of(parent, "child"));
    MeshRenderComponent* disabled = drawn("disabled");
    disabled->enabled = false;
    MeshRenderComponent* no_material = drawn("no material");
    no_material->material.reset();
    // This one never gets set_mesh, so it has a material but no device mesh.
    auto* no_mesh = static_cast<MeshRenderComponent*>(make_entity("no mesh")->add_component(COMPONENT_MESH_RENDER));
    no_mesh->material = std::make_shared<NyxaMaterial>();
    for (MeshRenderComponent* mesh : {hidden, hidden_below, disabled, no_material, no_mesh}) mesh->render(0.03f);
    EXPECT_TRUE(draws().empty());
    // Nothing was written into a material of a draw that did not happen.
    EXPECT_EQ(hidden->material->pass_bits, 0u);
}

// For shading model 6, the render writes the preview size 360 x 640 into u_cameraSize, padded with
// zeros, before the effects run, so the probe already sees it.
TEST_F(MeshRenderTest, CameraShadingGetsThePreviewSizeBeforeItsEffects) {
    set_preview_size(360, 640);
    MeshRenderComponent* mesh = drawn("camera image");
    std::vector<float> seen;
    mesh->material->effects.set_effect(std::make_unique<CameraSizeProbe>(&seen), int(EffectSlot::VertexAnim));
    mesh->material->set_shading_model(6);
    mesh->render(0.03f);
    EXPECT_EQ(seen, (std::vector<float>{360, 640, 0, 0}));
    // Other shading models are left without it.
    MeshRenderComponent* other = drawn("lit");
    other->material->effects.set_effect(std::make_unique<CameraSizeProbe>(&seen), int(EffectSlot::VertexAnim));
    other->render(0.03f);
    // The probe found no u_cameraSize and emptied the vector that the first render had filled.
    EXPECT_TRUE(seen.empty());
}

// set_color_factor on the root reaches the root's own component and the grandchild's, two levels
// down.
TEST_F(MeshRenderTest, SubtreeOperationsReachEveryMeshBelow) {
    Entity* root = make_entity("root");
    MeshRenderComponent* top = drawn(root);
    MeshRenderComponent* grandchild = drawn(child_of(child_of(root, "child"), "grandchild"));
    root->set_color_factor(0.1f, 0.2f, 0.3f, 0.4f);
    grandchild->render(0.03f);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].color, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(top->color_factor, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));

    const std::shared_ptr<NyxaMaterial> before = grandchild->material;
    // set_component_default_material acts only for the mesh render type and only when given true.
    // Each mesh below then gets a new material with no pass bits.
    root->set_component_default_material(COMPONENT_GLTF_RENDER, true);
    EXPECT_EQ(grandchild->material, before);
    root->set_component_default_material(COMPONENT_MESH_RENDER, false);
    EXPECT_EQ(grandchild->material, before);
    root->set_component_default_material(COMPONENT_MESH_RENDER, true);
    EXPECT_NE(grandchild->material, before);
    ASSERT_NE(grandchild->material, nullptr);
    EXPECT_EQ(grandchild->material->pass_bits, 0u);
}

}  // namespace
}  // namespace ae::test
