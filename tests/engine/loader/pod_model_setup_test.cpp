// A "pod" node builds its model's entity tree: the file read once a case through the engine's
// cache, one renderer material per model material with its overrides, one entity per mesh node and
// ancestor of one under a root named by the file.
#include "engine/loader/pod_model_setup.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include "engine/loader/scene_load_fixture.h"
#include "engine/rendering/pod/pod_model.h"
#include "engine/rendering/render/engine_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "pod_file_fixture.h"

namespace ae::test {
namespace {

// The define key under which a renderer material holds its lighting model; the material test reads
// it to tell the unlit, Blinn and PBR cases apart.
const HashedName k_lighting("NYXA_MESH_LIGHTING");

// Runs on the engine test base, registers a loader world host so pod nodes reach its model cache,
// and points the resource manager at the temp folder so relative model and texture paths resolve
// there.
class PodSetupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The host is set after the engine base is up and unset in TearDown before the base goes
        // down, so every load in a test sees it.
        set_world_host(&host);
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
    }
    void TearDown() override {
        // Scenes are destroyed inside on_gl, before the host is unset and the engine torn down, so
        // whatever their components hold is released in the GL context with the host still in
        // place.
        on_gl([&] { scenes.clear(); });
        set_world_host(nullptr);
        EngineTest::TearDown();
    }
    void write_model(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The bytes go through a string of the same length, so zero bytes inside the binary model
        // are written as they are.
        folder.write_file(name, std::string(bytes.begin(), bytes.end()));
    }
    void write_png(const std::string& name) {
        std::vector<unsigned char> file;
        // A 4x4 RGBA image with every channel 200, which is 64 bytes; encode returns 0 on success,
        // and a failing ASSERT leaves only this helper, not the test.
        ASSERT_EQ(lodepng::encode(file, std::vector<unsigned char>(4 * 4 * 4, 200), 4, 4), 0u);
        folder.write_file(name, std::string(file.begin(), file.end()));
    }
    RecordingScene& load_text(const std::string& text) {
        folder.write_file("scene.json", text);
        // The load runs on the GL side because building pod nodes creates materials and textures;
        // the downcast holds because the loader's factory makes RecordingScene.
        on_gl([&] {
            std::unique_ptr<SceneLoadTarget> target = loader.load_scene("scene.json", "common_config.json");
            // Scenes are kept as unique_ptrs, so the reference returned stays valid when later
            // loads in the same test grow the vector.
            scenes.emplace_back(static_cast<RecordingScene*>(target.release()));
        });
        EXPECT_NE(scenes.back(), nullptr);
        return *scenes.back();
    }
    static PodRenderComponent* pod_of(Scene& scene, const std::string& name) {
        Entity* entity = scene.find_entity_by_name(name);
        EXPECT_NE(entity, nullptr) << name;
        // Gives null, after a failed expectation naming the entity, when no entity has that name;
        // otherwise the component found by its type is cast to the pod component.
        return entity ? static_cast<PodRenderComponent*>(entity->find_component(COMPONENT_POD_RENDER)) : nullptr;
    }
    // The one child of the node's entity: the model's root.
    static Entity* model_root(Scene& scene, const std::string& node) {
        Entity* entity = scene.find_entity_by_name(node);
        // Null unless there is exactly one child, so a node with nothing built below it fails the
        // caller's later ASSERT_NE.
        if (!entity || entity->get_children().size() != 1) return nullptr;
        return entity->get_children()[0];
    }

    LoaderWorldHost host;
    TempDir folder;
    // The factory makes RecordingScene objects, which the static_cast in load_text relies on.
    SceneLoader loader{[] { return std::make_unique<RecordingScene>(); }};
    std::vector<std::unique_ptr<RecordingScene>> scenes;
};

TEST_F(PodSetupTest, TwoNodesOfOneFileShareOneReadAndTheTreeHangsFromTheMeshNodesRoot) {
    write_model("models/tree.pod", grouped_pod_file());
    RecordingScene& scene = load_text(R"({"nodeList":[
        {"type":"pod","name":"left","meshFileName":"models/tree.pod"},
        {"type":"pod","name":"right","meshFileName":"models/tree.pod"}]})");
    // Two nodes naming the same file leave one cache entry: the second node found the model the
    // first had read.
    EXPECT_EQ(host.models.size(), 1u);
    // Mesh node entities are named by the pod node's name, an underscore and the model node's
    // name, as "left_a" and "right_b".
    PodRenderComponent* left = pod_of(scene, "left_a");
    PodRenderComponent* right = pod_of(scene, "right_b");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left->get_model(), nullptr);
    EXPECT_EQ(left->get_model(), right->get_model());
    // The cached value is the very model the components hold.
    EXPECT_EQ(left->get_model(), host.models.begin()->second);
    // Mesh nodes 0 and 1 under the plain node 2: the root's one child is node 2's entity.
    Entity* root = model_root(scene, "left");
    ASSERT_NE(root, nullptr);
    // The root entity takes the file's name without its folder.
    EXPECT_EQ(root->get_name(), "tree.pod");
    ASSERT_EQ(root->get_children().size(), 1u);
    Entity* group = root->get_children()[0];
    EXPECT_EQ(group->get_name(), "left_group");
    ASSERT_EQ(group->get_children().size(), 2u);
    EXPECT_EQ(group->get_children()[0]->get_name(), "left_a");
    EXPECT_EQ(group->get_children()[1]->get_name(), "left_b");
    // The node components know the file by its folder and name, and drew from the same model.
    auto data = left->get_data();
    EXPECT_STREQ(data.getModelName().cStr(), "tree.pod");
    EXPECT_STREQ(data.getModelPath().cStr(), "models");
    EXPECT_STREQ(data.getNodeName().cStr(), "a");
    EXPECT_EQ(left->get_draws().size(), 1u);
}

TEST_F(PodSetupTest, AMissingMeshlessOrOutsideFileBuildsNothingBelowTheNode) {
    PodBytes meshless;
    // A file that parses but whose only node, "empty", carries no mesh, so there is nothing to
    // build below the node.
    meshless.version().open(1001).word(2005, 1).word(2006, 0);
    pod_node(meshless, -1, "empty");
    write_model("hollow.pod", meshless.close(1001).bytes());
    // tree.pod exists at the folder's top, so "../tree.pod" is refused by the path check and its
    // log line, not by a missing file.
    write_model("tree.pod", grouped_pod_file());
    LogCapture log;
    RecordingScene& scene = load_text(R"({"nodeList":[{"type":"pod","name":"ghost","meshFileName":"nowhere.pod"},
        {"type":"pod","name":"hollow","meshFileName":"hollow.pod"},
        {"type":"pod","name":"outside","meshFileName":"../tree.pod"}]})");
    EXPECT_TRUE(log.contains("model path ../tree.pod leaves the case folder"));
    for (const char* name : {"ghost", "hollow", "outside"}) {
        Entity* node = scene.find_entity_by_name(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_TRUE(node->get_children().empty()) << name;
    }
    // A failed read leaves no entry, so a later node tries the file again; a model without mesh
    // nodes was read and stays.
    EXPECT_EQ(host.models.size(), 1u);
    // Cache keys are the full path under the base folder, so this checks that the failed read of
    // nowhere.pod left nothing.
    EXPECT_EQ(host.models.count(folder.path() + "/nowhere.pod"), 0u);
}

TEST_F(PodSetupTest, ABareFileNameIsItsOwnFolderAndStillDraws) {
    write_model("tree.pod", grouped_pod_file());
    RecordingScene& scene = load_text(R"({"nodeList":[{"type":"pod","name":"bare","meshFileName":"tree.pod"}]})");
    PodRenderComponent* a = pod_of(scene, "bare_a");
    ASSERT_NE(a, nullptr);
    // With no folder part the model path holds the whole file name, "tree.pod", rather than being
    // empty.
    EXPECT_STREQ(a->get_data().getModelPath().cStr(), "tree.pod");
    EXPECT_NE(a->get_model(), nullptr);
    EXPECT_EQ(host.models.size(), 1u) << "the component found the set-up's model in the cache";
}

TEST_F(PodSetupTest, MaterialsFollowTheModelAndTheirOverrides) {
    write_model("tree.pod", grouped_pod_file());
    write_png("res/texture/skin.png");
    write_png("res/texture/cloth_map.png");
    on_gl([&] {
        const std::vector<uint8_t> pixels(4 * 4 * 4, 128);
        // A 4x4 texture registered under "cubemap"; the PBR case expects it bound to both
        // environment samplers.
        resources->create_texture_from_pixels({"cubemap"}, {}, pixels.data(), 4, 4, 10);
    });
    // For each cloth "type" override (null means no type key), the lighting define and shading
    // model it should give: basic and standard unlit with 0, lambert and phong Blinn with 1,
    // physical PBR with 2.
    const struct {
        const char* type;
        HashedName lighting;
        int shading_model;
    } cases[] = {
        {nullptr, "NYXA_LIGHTING_NONE", 0},     {"MESH_BASIC", "NYXA_LIGHTING_NONE", 0},
        {"MESH_STANDARD", "NYXA_LIGHTING_NONE", 0}, {"MESH_LAMBERT", "NYXA_LIGHTING_BLINN", 1},
        {"MESH_PHONG", "NYXA_LIGHTING_BLINN", 1}, {"MESH_PHYSICAL", "NYXA_LIGHTING_PBR", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type ? c.type : "no override");
        // The type key is spliced into the JSON after "transparent", or left out entirely.
        const std::string type = c.type ? std::string(R"(,"type":")") + c.type + "\"" : "";
        // Each pass loads a new scene; "materialExtend" is keyed by the model material name
        // "cloth", so only that material takes the override, its texture list and the roughness.
        RecordingScene& scene = load_text(R"({"nodeList":[{"type":"pod","name":"m","meshFileName":"tree.pod",
            "materialExtend":{"cloth":{"transparent":false)" + type + R"(,"roughness":0.25,
            "textureList":[{"textureName":"cloth_map.png","textureShaderName":"map"},
                           {"textureName":"skin.png","textureShaderName":"normalMap"}]}}}]})");
        PodRenderComponent* a = pod_of(scene, "m_a");
        PodRenderComponent* b = pod_of(scene, "m_b");
        // m_a draws with the file's material "skin" and m_b with "cloth".
        ASSERT_TRUE(a && b && a->template_material && b->template_material);
        const NyxaMaterial& skin = *a->template_material;
        const NyxaMaterial& cloth = *b->template_material;
        // Opacity below 1 makes a material transparent whatever its override says.
        EXPECT_EQ(skin.get_params().transparent, 1);
        EXPECT_EQ(skin.get_params().base_color[3], 0.5f);
        EXPECT_EQ(skin.get_params().base_color[1], 0.5f);
        EXPECT_EQ(cloth.get_params().transparent, 0);
        // The file's diffuse texture name resolves under res/texture/; since null equals null, the
        // ASSERT below is what rules out both lookups failing.
        EXPECT_EQ(skin.get_texture("s_texColor"), resources->find_texture(HashedName("res/texture/skin.png")));
        ASSERT_NE(skin.get_texture("s_texColor"), nullptr);
        // A "map" entry replaces the diffuse texture; other slot names are not bound.
        EXPECT_EQ(cloth.get_texture("s_texColor"), resources->find_texture(HashedName("res/texture/cloth_map.png")));
        ASSERT_NE(cloth.get_texture("s_texColor"), nullptr);
        const GpuTextureRef skin_file = resources->find_texture(HashedName("res/texture/skin.png"));
        // skin.png appears in cloth's list only as "normalMap", so no slot of cloth may hold it.
        for (const MaterialTextureSlot& slot : cloth.get_textures()) EXPECT_NE(slot.texture, skin_file) << slot.sampler;
        // Without an entry of its own a material is unlit.
        EXPECT_EQ(skin.get_shading_model(), 0);
        EXPECT_EQ(skin.defines.at(k_lighting), HashedName("NYXA_LIGHTING_NONE"));
        EXPECT_EQ(cloth.get_shading_model(), c.shading_model);
        EXPECT_EQ(cloth.defines.at(k_lighting), c.lighting);
        const GpuTextureRef cube = resources->find_texture(HashedName("cubemap"));
        const bool pbr = c.shading_model == 2;
        // The "&& cube" keeps a missing cubemap from counting as bound, since a null slot would
        // equal a null lookup.
        EXPECT_EQ(cloth.get_texture("s_cubeIrradiance") == cube && cube, pbr);
        EXPECT_EQ(cloth.get_texture("s_cubeRadiance") == cube && cube, pbr);
        // Roughness is only checked for the PBR case.
        if (pbr) EXPECT_EQ(cloth.get_params().roughness, 0.25f);
        // The same four values for every override type.
        EXPECT_EQ(cloth.tex_flip, (std::array<float, 4>{0, 1, 1, -1}));
    }
}

}  // namespace
}  // namespace ae::test
