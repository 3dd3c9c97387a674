// A glTF file's animations through the model conversion: each root's entity gets an animation
// component aimed at its render component when the file animates, with the channels of its own
// nodes and then the description's frame ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "engine/loader/gltf_model_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_load_fixture.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "support/gltf_model_builder.h"

namespace ae::test {
namespace {

// The fixture builds the model by hand: node 0 is root A with child 1 ("arm"), and node 2 is root
// B.
class GltfAnimationConversionTest : public SceneLoadTest {
protected:
    // Nodes 0 (root A, child 1) and 2 (root B) in one scene.
    GltfAnimationConversionTest() {
        // Nodes are pushed in this order, which fixes indices 0, 1 and 2 for the tests.
        for (const char* name : {"A", "arm", "B"}) {
            tinygltf::Node node;
            node.name = name;
            file.model.nodes.push_back(node);
        }
        // Only A has a child, so arm's channels belong to A alone.
        file.model.nodes[0].children = {1};
        tinygltf::Scene scene;
        scene.nodes = {0, 2};
        file.model.scenes.push_back(scene);
        description._name = "hero";
        // Frame ranges are {name, first frame, last frame}; each animated root is expected to get
        // both.
        description._animation_list = {{"intro", 0, 12}, {"loop", 13, 48}};
    }
    // Adds clip "wave" with one translation channel on `node`, keyed at 0 s and 1 s, moving from
    // the origin to (4, 0, 0).
    void slide(int node) {
        file.animation("wave", {{node, "translation", file.floats({0, 1}, TINYGLTF_TYPE_SCALAR),
                                 file.floats({0, 0, 0, 4, 0, 0}, TINYGLTF_TYPE_VEC3)}});
    }
    // The model's root entities, converted.
    std::vector<Entity*> convert() {
        // The model entity "hero_robot" gets one child entity for each scene root.
        convert_gltf_scenes(file.model, model_entity, ParsedFilePath{"", "robot", "gltf"}, description);
        std::vector<Entity*> roots;
        // Without a binding there are no children, and the test sees an empty root list.
        if (model_entity.get_binding()) {
            for (Entity* child : model_entity.get_binding()->get_children()) roots.push_back(child);
        }
        return roots;
    }
    static AnimationComponent* animation_of(Entity* entity) {
        return static_cast<AnimationComponent*>(entity->find_component(COMPONENT_ANIMATION));
    }

    GltfModelBuilder file;
    NodeInitialData description;
    Entity model_entity{"hero_robot"};
};

TEST_F(GltfAnimationConversionTest, AFileWithoutAnimationsGetsNoComponentAndNoRanges) {
    const std::vector<Entity*> roots = convert();
    ASSERT_EQ(roots.size(), 2u);
    for (Entity* root : roots) EXPECT_EQ(animation_of(root), nullptr) << root->get_name();
}

TEST_F(GltfAnimationConversionTest, EachRootFilesTheChannelsOfItsOwnNodesThenTheRanges) {
    slide(1);
    const std::vector<Entity*> roots = convert();
    ASSERT_EQ(roots.size(), 2u);
    AnimationComponent* a = animation_of(roots[0]);
    AnimationComponent* b = animation_of(roots[1]);
    ASSERT_NE(a, nullptr);
    // B gets the component too, though none of its nodes is animated.
    ASSERT_NE(b, nullptr) << "every root of an animated file gets the component";
    auto* render = static_cast<GltfRenderComponent*>(roots[0]->find_component(COMPONENT_GLTF_RENDER));
    EXPECT_EQ(a->get_target(), render);
    ASSERT_NE(a->find_clip("wave"), nullptr);
    ASSERT_EQ(a->find_clip("wave")->channels.size(), 1u);
    // The channel's node is an index into A's own records (A is 0, arm is 1), not the file's node
    // index.
    EXPECT_EQ(a->find_clip("wave")->channels[0].node, 1) << "arm is A's second record";
    EXPECT_EQ(b->find_clip("wave"), nullptr) << "arm is not below B";
    ASSERT_EQ(a->get_frame_ranges().size(), 2u);
    EXPECT_EQ(a->find_frame_range("loop").end_frame, 48);
    EXPECT_TRUE(b->has_frame_range("intro"));

    // The clip moves the arm's record in the render component and marks its pose for the next draw.
    a->apply_node_clip("wave", 0.5f);
    // At 0.5 s the slide is halfway from 0 to 4, so column 3 of the local matrix, its translation,
    // is (2, 0, 0).
    EXPECT_EQ(glm::vec3(render->nodes[1].local[3]), glm::vec3(2, 0, 0));
    // A's own record is not keyed and stays the identity.
    EXPECT_EQ(render->nodes[0].local, glm::mat4(1.0f));
}

TEST_F(GltfAnimationConversionTest, AnEmptyRangeListLeavesTheGltfClipsOnly) {
    description._animation_list.clear();
    // Animating node 2 puts the only channel under B.
    slide(2);
    const std::vector<Entity*> roots = convert();
    ASSERT_EQ(roots.size(), 2u);
    AnimationComponent* b = animation_of(roots[1]);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->get_frame_ranges().empty());
    EXPECT_EQ(b->get_clip_count(), 1u);
    // Node 2 is B's first record, so its channel is filed as node 0.
    EXPECT_EQ(b->find_clip("wave")->channels[0].node, 0);
    // A still gets a component, but with no clips.
    EXPECT_EQ(animation_of(roots[0])->get_clip_count(), 0u);
}

}  // namespace
}  // namespace ae::test
