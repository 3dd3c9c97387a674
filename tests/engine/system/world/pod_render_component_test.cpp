// The model render component: its load through the engine's cache, the draws it queues for a rigid
// node and for each bone batch of a skinned one, the render state they carry, the animation clock
// the model animation executor drives, and what physics and the entity's bounds read of it.
#include "engine/system/world/pod_render_component.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/pod/pod_model.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/transform_component.h"
#include "pod_file_fixture.h"
#include "support/test_support.h"
#include "world_render_fixture.h"

namespace ae::test {
namespace {

// Points the resource manager's base path at the case's temporary folder and writes both fixture
// models under res/model there, so a bare model name such as "animated.pod" resolves to that file.
class PodRenderTest : public WorldRenderTest {
protected:
    void SetUp() override {
        WorldRenderTest::SetUp();
        ResourceManager::get_instance()->set_base_path(dir.path() + "/");
        write("res/model/animated.pod", animated_pod_file());
        write("res/model/grouped.pod", grouped_pod_file());
    }
    void TearDown() override {
        // The model cache is emptied inside on_gl, on the GL side, before the base fixture's own
        // teardown runs.
        on_gl([&] { host.models.clear(); });
        WorldRenderTest::TearDown();
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.write_file(name, std::string(bytes.begin(), bytes.end()));
    }
    // An entity drawing `node` of the model file `model` (in the case's model folder).
    PodRenderComponent* pod(const std::string& model, const std::string& node, bool with_material = true,
                            const std::string& prefix = "") {
        // Builds an entity named after the node and attaches a model component to it. The model is
        // loaded on the GL side with a null first argument, true, and the given material prefix.
        Entity* entity = make_entity(node);
        auto* component = static_cast<PodRenderComponent*>(entity->add_component(COMPONENT_POD_RENDER));
        component->set_model_name(model);
        component->set_node_name(node);
        // With with_material false the template stays null, which the nothing-is-drawn case relies
        // on.
        if (with_material) component->template_material = std::make_shared<NyxaMaterial>("mesh");
        on_gl([&] { component->load_model(nullptr, true, prefix); });
        return component;
    }
    std::vector<MeshDrawEntry> draws_of(PodRenderComponent* component) {
        // The queue is cleared first, so the returned draws are only this component's from one
        // 0.03 render.
        on_gl([&] {
            host.queue.clear();
            component->render(0.03f);
        });
        return host.queue.get_mesh_draws();
    }

    TempDir dir;
};

// The rigid node is node 0 and has one draw. That draw's mesh holds one vertex buffer of three
// vertices and three indices: a single triangle.
TEST_F(PodRenderTest, ARigidNodeDrawsItsMeshAtItsAnimatedNodeMatrix) {
    PodRenderComponent* rigid = pod("animated.pod", "rigid");
    ASSERT_NE(rigid->get_model(), nullptr);
    EXPECT_EQ(rigid->get_node_index(), 0u);
    ASSERT_EQ(rigid->get_draws().size(), 1u);
    const NyxaMesh& mesh = *rigid->get_draws()[0].mesh;
    ASSERT_EQ(mesh.vertex_buffers.size(), 1u);
    EXPECT_EQ(mesh.vertex_buffers[0]->count, 3u);
    ASSERT_NE(mesh.index_buffer, nullptr);
    EXPECT_EQ(mesh.index_buffer->count, 3u);
    // Four frames at two a second; 2.5 frames of time evaluate frame 2 halfway to frame 3.
    EXPECT_EQ(rigid->get_frame_count(), 4u);
    EXPECT_EQ(rigid->get_frame_rate(), 2u);
    EXPECT_FLOAT_EQ(rigid->get_time_per_frame(), 0.5f);
    // 1.25 seconds at 0.5 seconds per frame is 2.5 frames, halfway between frames 2 and 3. The
    // node's animated translation there reads x = 2.5.
    rigid->set_current_time(1.25f);
    auto* transform = static_cast<TransformComponent*>(rigid->get_entity()->add_component(COMPONENT_TRANSFORM));
    transform->position = glm::vec3(0, 10, 0);
    // The entity's transform is updated before drawing, so the draw's model matrix holds both the
    // node's x = 2.5 and the entity's y = 10. The node matrix alone keeps y = 0.
    rigid->get_entity()->update_transform(0.03f);
    const std::vector<MeshDrawEntry> draws = draws_of(rigid);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mesh, rigid->get_draws()[0].mesh);
    EXPECT_NE(draws[0].material, rigid->template_material) << "each draw gets its own copy of the template";
    EXPECT_EQ(draws[0].model[3], glm::vec4(2.5f, 10.0f, 0.0f, 1.0f));
    EXPECT_EQ(rigid->get_node_matrix()[3], glm::vec4(2.5f, 0.0f, 0.0f, 1.0f));
    // A rigid draw passes no bones and picks the rigid mesh type through the material's defines.
    EXPECT_EQ(draws[0].bone_count, 0);
    EXPECT_EQ(draws[0].material->defines.at(HashedName("NYXA_MESH_TYPE")), HashedName("NYXA_MESH_RIGID"));
    // The triangle's bind box, moved by the node matrix and the entity.
    EXPECT_EQ(draws[0].box_center, glm::vec3(3.0f, 10.5f, 0.0f));
}

// The skinned bar comes out as one batch of two bones, drawn from index 0 for six indices: two
// triangles.
TEST_F(PodRenderTest, ASkinnedNodeDrawsEachBoneBatchWithItsBones) {
    PodRenderComponent* bar = pod("animated.pod", "bar");
    ASSERT_EQ(bar->get_draws().size(), 1u);
    const PodDraw& batch = bar->get_draws()[0];
    EXPECT_EQ(batch.bone_count, 2u);
    // No "BONEWEIGHT": one bone per vertex.
    EXPECT_EQ(batch.mesh->bones_per_vertex, 1);
    ASSERT_NE(batch.mesh->index_buffer, nullptr);
    EXPECT_EQ(batch.mesh->index_buffer->start, 0u);
    EXPECT_EQ(batch.mesh->index_buffer->count, 6u);
    bar->set_current_time(1.0f);
    const std::vector<MeshDrawEntry> draws = draws_of(bar);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].bone_count, 2);
    // The draw points straight at the first float of the pose's bone matrices, so it reads the
    // pose in place. The pose must stay alive until the queue is consumed.
    EXPECT_EQ(draws[0].bone_matrices, &bar->get_pose().get_bone_matrices()[0][0][0]);
    // A skinned draw keeps an identity model matrix. The first bone matrix is passed separately in
    // second, and plain stays false.
    EXPECT_EQ(draws[0].model, glm::mat4(1.0f));
    EXPECT_EQ(draws[0].second, bar->get_pose().get_bone_matrices()[0]);
    EXPECT_FALSE(draws[0].plain);
    // The shader is told one bone per vertex through this uniform, matching the mesh's
    // bones_per_vertex of 1.
    const float* per_vertex = draws[0].material->get_uniform("u_bones_per_vertex");
    ASSERT_NE(per_vertex, nullptr);
    EXPECT_EQ(per_vertex[0], 1.0f);
    EXPECT_EQ(draws[0].material->defines.at(HashedName("NYXA_MESH_TYPE")), HashedName("NYXA_MESH_SKIN"));
    EXPECT_EQ(bar->get_model_matrix(), glm::mat4(1.0f));
}

// Each row is one node with the entity opaque or transparent. Transparency turns on blending,
// turns off depth writing and swaps pass bit 0x1 for 0x2, while 0x4 stays. Only the skinned part
// also loses its depth test.
TEST_F(PodRenderTest, TransparencyAndShadowsSetTheDrawState) {
    const struct {
        const char* node;
        bool transparent_entity;
        bool depth_test;
        bool depth_write;
        uint32_t pass;
    } cases[] = {
        {"rigid", false, true, true, 0x1 | 0x4},
        {"bar", false, true, true, 0x1 | 0x4},
        // A transparent rigid part still hides behind what is nearer; skinned parts overlap freely.
        {"rigid", true, true, false, 0x2 | 0x4},
        {"bar", true, false, false, 0x2 | 0x4},
    };
    // A fresh component and entity are made for each row, so one row's transparency never reaches
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << (c.transparent_entity ? " transparent" : ""));
        PodRenderComponent* component = pod("animated.pod", c.node);
        component->get_entity()->set_transparent(c.transparent_entity);
        const std::vector<MeshDrawEntry> draws = draws_of(component);
        ASSERT_EQ(draws.size(), 1u);
        const NyxaMaterial& material = *draws[0].material;
        EXPECT_EQ((material.state_flags & NyxaMaterial::k_depth_test) != 0, c.depth_test);
        EXPECT_EQ((material.state_flags & NyxaMaterial::k_depth_write) != 0, c.depth_write);
        EXPECT_EQ((material.state_flags & NyxaMaterial::k_blend) != 0, c.transparent_entity);
        EXPECT_EQ(material.pass_bits, c.pass);
        // An unlit material takes no shadow map even on a receiving entity.
        EXPECT_EQ(material.defines.at(HashedName("NYXA_SHADOW_MAPPING")), HashedName("NYXA_DISABLED"));
        // Render sets the state on the per-draw copy only. The template's pass bits stay 0 as
        // loaded.
        EXPECT_EQ(component->template_material->pass_bits, 0u) << "the template stays as the loader made it";
    }
    // Shading model 2 on the template adds pass bit 0x8 and turns shadow mapping on. With the
    // loader's default template the same node keeps shadow mapping off.
    PodRenderComponent* lit = pod("animated.pod", "rigid");
    lit->template_material->set_shading_model(2);
    const std::vector<MeshDrawEntry> draws = draws_of(lit);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].material->pass_bits, 0x1u | 0x4 | 0x8);
    EXPECT_EQ(draws[0].material->defines.at(HashedName("NYXA_SHADOW_MAPPING")), HashedName("NYXA_ENABLED"));
}

// Each component lacks one condition: a material, visibility, a node that exists, a node with a
// mesh, or a file that exists. None of them queues a draw.
TEST_F(PodRenderTest, NothingIsDrawnWithoutModelNodeMaterialOrVisibility) {
    PodRenderComponent* no_material = pod("animated.pod", "rigid", false);
    PodRenderComponent* hidden = pod("animated.pod", "rigid");
    hidden->get_entity()->set_visible(false);
    PodRenderComponent* no_node = pod("animated.pod", "nobody");
    PodRenderComponent* bone = pod("animated.pod", "bone0");
    PodRenderComponent* no_file = pod("missing.pod", "rigid");
    for (PodRenderComponent* component : {no_material, hidden, no_node, bone, no_file}) {
        EXPECT_TRUE(draws_of(component).empty());
    }
    EXPECT_EQ(no_file->get_model(), nullptr);
    // A failed load leaves no cache entry under the full path, which is base path plus res/model/
    // plus the name.
    EXPECT_EQ(host.models.count(dir.path() + "/res/model/missing.pod"), 0u);
    EXPECT_TRUE(bone->get_draws().empty());
    // bone0 is a real node, index 2, but carries no mesh, so its draw list is empty rather than
    // the lookup failing.
    EXPECT_EQ(bone->get_node_index(), 2u);
    // An empty model name loads nothing and keeps what was there.
    no_material->set_model_name("");
    on_gl([&] { no_material->load_model(nullptr, true, ""); });
    EXPECT_NE(no_material->get_model(), nullptr);
}

// The GL material name is built from the prefix and the model's material, "head" giving
// head_skin_0. Without a prefix it is built from the node, giving rigid_material. The resource
// lookups must run on the GL side.
TEST_F(PodRenderTest, TheGlMaterialIsNamedByPrefixAndModelMaterialOrByTheNode) {
    PodRenderComponent* skin = pod("grouped.pod", "a", true, "head");
    PodRenderComponent* bare = pod("animated.pod", "rigid");
    std::shared_ptr<Material> head_skin;
    std::shared_ptr<Material> rigid_material;
    on_gl([&] {
        head_skin = ResourceManager::get_instance()->get_resource<Material>("head_skin_0");
        rigid_material = ResourceManager::get_instance()->get_resource<Material>("rigid_material");
    });
    ASSERT_NE(skin->get_gl_material(), nullptr);
    EXPECT_EQ(skin->get_gl_material(), head_skin);
    EXPECT_EQ(bare->get_gl_material(), rigid_material);
    // Taken from the model material and the default overrides.
    const float* params = head_skin->get_params();
    // Opacity, the second diffuse channel and the shininess come from the model material and the
    // default overrides, not from the template.
    EXPECT_EQ(params[PARAM_OPACITY], 0.5f);
    EXPECT_EQ(params[PARAM_DIFFUSE + 1], 0.5f);
    EXPECT_EQ(params[PARAM_SHININESS], 30.0f);
    EXPECT_EQ(head_skin->get_type(), MATERIAL_MESH_BASIC);
}

TEST_F(PodRenderTest, AModelShaderThatFlipsVSetsTheTextureTransform) {
    const struct {
        const char* source;
        std::array<float, 4> expected;
    } cases[] = {
        {"uv = vec2(x, 1.0 - TexCoord.y);", {0, 1, 1, -1}},
        {"uv = TexCoord;", {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        dir.write_file("res/shader/pod-gles.fs", c.source);
        PodRenderComponent* component = pod("animated.pod", "rigid");
        EXPECT_EQ(component->template_material->tex_flip, c.expected);
        const float* offset_repeat = component->get_gl_material()->get_map_params().offset_repeat;
        const std::array<float, 4> gl_offset_repeat{offset_repeat[0], offset_repeat[1], offset_repeat[2], offset_repeat[3]};
        EXPECT_EQ(gl_offset_repeat, c.expected);
    }
}

TEST_F(PodRenderTest, ClipsPhysicsAndPositionsReadTheNode) {
    PodRenderComponent* rigid = pod("animated.pod", "rigid");
    // The name "walk" appears twice. find_clip returns the first entry, 0 to 2, and never the
    // later 5 to 6.
    rigid->set_clips({{"walk", 0, 2}, {"run", 2, 3}, {"walk", 5, 6}});
    int start = -1;
    int end = -1;
    EXPECT_TRUE(rigid->find_clip("walk", start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    EXPECT_TRUE(rigid->has_clip("run"));
    // A clip name that is not found returns false and leaves start and end as they were, so start
    // still reads 0.
    EXPECT_FALSE(rigid->find_clip("fly", start, end));
    EXPECT_EQ(start, 0);

    // The triangle's physics view: three vertices and one face, a stride of 12 bytes (three
    // floats), and 16-bit indices, so 3 × 2 = 6 index bytes.
    PodPhysicsMesh mesh;
    ASSERT_TRUE(rigid->get_physics_mesh(mesh));
    EXPECT_EQ(mesh.vertex_count, 3u);
    EXPECT_EQ(mesh.face_count, 1u);
    EXPECT_EQ(mesh.stride, 12u);
    EXPECT_EQ(mesh.index_type, k_pod_index_type_uint16);
    EXPECT_EQ(mesh.index_data_size, 6u);
    rigid->collect_vertex_positions();
    EXPECT_EQ(rigid->get_positions(), (std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    PodRenderComponent* bone = pod("animated.pod", "bone0");
    // A node without a mesh has no physics mesh to give.
    EXPECT_FALSE(bone->get_physics_mesh(mesh));
}

// The normals are block 0 and the positions block 1, so the mesh draws two vertex buffers. The
// physics view must still pick the position block: its first x is 5, and 3 vertices × 12 bytes =
// 36. The bounds centre is ((5 + 6) / 2, (0 + 1) / 2, 0) = (5.5, 0.5, 0).
TEST_F(PodRenderTest, AttributesInBlocksOfTheirOwnAreStreamsOfTheirOwn) {
    // Normals stored before positions, each in a block of its own: the positions are block 1.
    PodBytes file;
    file.version().open(1001).word(2004, 1).word(2005, 1).word(2006, 1);
    file.open(2012).word(6000, 3);
    pod_faces(file, 3, {0, 1, 2});
    pod_attribute(file, 6007, 1, 3, 12, pod_float_bytes({0, 0, 1, 0, 0, 1, 0, 0, 1}));
    pod_attribute(file, 6006, 1, 3, 12, pod_float_bytes({5, 0, 0, 6, 0, 0, 5, 1, 0}));
    file.close(2012);
    pod_node(file, 0, "split");
    write("res/model/split.pod", file.close(1001).bytes());
    PodRenderComponent* split = pod("split.pod", "split");
    ASSERT_EQ(split->get_draws().size(), 1u);
    EXPECT_EQ(split->get_draws()[0].mesh->vertex_buffers.size(), 2u);
    PodPhysicsMesh mesh;
    ASSERT_TRUE(split->get_physics_mesh(mesh));
    float first[3];
    std::memcpy(first, mesh.vertex_data, sizeof(first));
    EXPECT_EQ(first[0], 5.0f);
    EXPECT_EQ(mesh.vertex_data_size, 36u);
    EXPECT_EQ(split->get_bounds().centre, glm::vec3(5.5f, 0.5f, 0.0f));
}

TEST_F(PodRenderTest, EntityColourAndDefaultMaterialReachTheComponent) {
    PodRenderComponent* rigid = pod("animated.pod", "rigid");
    const std::shared_ptr<NyxaMaterial> before = rigid->template_material;
    // The entity's colour factor is carried unchanged into each draw's colour.
    rigid->get_entity()->set_color_factor(0.5f, 0.25f, 1.0f, 0.75f);
    const std::vector<MeshDrawEntry> draws = draws_of(rigid);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].color, glm::vec4(0.5f, 0.25f, 1.0f, 0.75f));
    // A default material set for the mesh render kind still replaces this model component's
    // template with a new object.
    rigid->get_entity()->set_component_default_material(COMPONENT_MESH_RENDER, false);
    ASSERT_NE(rigid->template_material, nullptr);
    EXPECT_NE(rigid->template_material, before);
}

}  // namespace
}  // namespace ae::test
