// The model case's animated files and the fuzz target's seeds, parsed by tinygltf from disk and
// sampled: what the case plays is what its generator says it keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <tiny_gltf.h>

#include "engine/loader/gltf_animation_reader.h"
#include "engine/system/world/animation_component.h"
#include "support/node_list_target.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Builds the component without an entity or target and runs on_create, as the world does for a new
// component.
struct FreshAnimation : AnimationComponent {
    FreshAnimation() : AnimationComponent(nullptr, nullptr) { on_create(); }
};

bool load(const std::string& relative, tinygltf::Model& model) {
    tinygltf::TinyGLTF reader;
    std::string error, warning;
    // Paths are relative to the source tree. Tinygltf's error and warning text is dropped; only
    // the success flag is checked.
    return reader.LoadASCIIFromFile(&model, &error, &warning, std::string(AE_SOURCE_DIR) + "/" + relative);
}

// For a rotation by t about y, m[0][0] is cos t and -m[0][2] is sin t, so atan2 gives t in
// degrees.
float turn_about_y(const glm::mat4& m) { return glm::degrees(std::atan2(-m[0][2], m[0][0])); }

struct BoxFile {
    const char* path;
    // False for the files that store places as unsigned or signed shorts. Those log one line and
    // leave the box untranslated, while its turn still plays.
    bool places_read;
};

TEST(GltfAnimationFilesTest, TheBoxSlidesAndTurnsWhateverWayItsKeysAreStored) {
    const BoxFile files[] = {{"examples/cases/gltf_animation/res/box.gltf", true},
                             {"fuzz/corpus/gltf_load_fuzz/animated_box_interleaved.gltf", true},
                             {"fuzz/corpus/gltf_load_fuzz/animated_box_ushort_places.gltf", false},
                             {"fuzz/corpus/gltf_load_fuzz/animated_box_short_places.gltf", false}};
    for (const BoxFile& file : files) {
        SCOPED_TRACE(file.path);
        tinygltf::Model model;
        ASSERT_TRUE(load(file.path, model));
        LogCapture log;
        FreshAnimation animation;
        NodeListTarget target(1);
        animation.set_target(&target);
        // The single root holds node 0 as its record 0.
        read_gltf_animations(model, {0}, animation);
        EXPECT_EQ(log.lines().size(), file.places_read ? 0u : 1u);
        EXPECT_FLOAT_EQ(animation.get_clip_duration("slide"), 1.0f);
        // 15 / 24 = 0.625 s, the time applied next.
        EXPECT_FLOAT_EQ(animation.frame_to_time("slide", 15.0f), 0.625f) << "24 frames a second";
        animation.apply_node_clip("slide", 0.625f);
        EXPECT_NEAR(target.translation(0).x, file.places_read ? 25.0f : 0.0f, 1e-3f);
        // The turn is read from every file, including those whose places are skipped.
        EXPECT_NEAR(turn_about_y(target.locals[0]), 56.25f, 1e-2f);
    }
}

TEST(GltfAnimationFilesTest, TheShapesWeightChannelGrowsItsMorphTarget) {
    tinygltf::Model model;
    ASSERT_TRUE(load("examples/cases/gltf_animation/res/shape.gltf", model));
    FreshAnimation animation;
    NodeListTarget target(1);
    // One primitive with one morph weight, starting at 0.
    target.primitives = {{0, {0.0f}}};
    animation.set_target(&target);
    read_gltf_animations(model, {0}, animation);
    animation.apply_blend_shape_clip("grow", 0.75f);
    // At 0.75 s the weight channel's sample is expected to be 0.75.
    EXPECT_FLOAT_EQ(target.primitives[0].weights[0], 0.75f);
}

}  // namespace
}  // namespace ae::test
