/*
 * Tests FilterGroup, which wraps child filters behind one filter: its input goes to the children,
 * and targets added to the group attach to the terminal filter, the one added last. Each test runs
 * inside on_gl. build() wires A→B, groups them in that order and attaches the CaptureTarget sink.
 * frame() sets the input texture and updates the group, and tear_down() detaches targets and
 * releases the group, both filters and the input. The group keeps its input and a pending count
 * until every child has run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_group.h"
#include "pipeline_fixture.h"

namespace {

using ae::Filter;
using ae::FilterGroup;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::fragment_shader;
using ae::test::make_texture;
using ae::test::position_image;

// 8×8 images, 64 RGBA pixels.
constexpr int kSize = 8;

// Made directly, outside the manager, so it has no id and the caller holds a reference it must
// release.
Filter* shader_filter(const std::string& body, int inputs = 1) {
    return Filter::create_with_fragment_shader_string(fragment_shader(body, inputs), inputs);
}

// Expected output of A then B: channel 0 becomes 255 minus blue, green becomes 255 minus green,
// channel 2 becomes 255 minus red, and alpha is kept. For example, (10, 20, 30, 255) becomes (225,
// 235, 245, 255).
std::vector<uint8_t> inverted_then_swapped(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> out(image);
    for (size_t i = 0; i < out.size(); i += 4) {
        out[i + 0] = static_cast<uint8_t>(255 - image[i + 2]);
        out[i + 1] = static_cast<uint8_t>(255 - image[i + 1]);
        out[i + 2] = static_cast<uint8_t>(255 - image[i + 0]);
    }
    return out;
}

class FilterGroupTest : public ae::test::FilterGLTest {
protected:
    // A group of A (inverts) feeding B (exchanges red and blue), added in that order.
    void build() {
        // A is linked to B directly, before either is added, and adding B last makes it the
        // terminal filter. The sink given to the group is checked later to be a target of B.
        a = shader_filter("gl_FragColor = vec4(1.0 - c0.rgb, c0.a);");
        b = shader_filter("gl_FragColor = c0.bgra;");
        a->add_target(b);
        group = FilterGroup::create();
        group->add_filter(a);
        group->add_filter(b);
        group->add_target(&sink);
        input = make_texture(kSize, kSize, position_image(kSize, kSize));
    }
    void frame(long long pts) {
        // The input is set again on every frame, because after a complete run the group no longer
        // holds a texture.
        group->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        group->update(pts);
    }
    void tear_down() {
        group->remove_all_targets();
        group->release();
        a->release();
        b->release();
        input->release(true);
    }

    Filter* a = nullptr;
    Filter* b = nullptr;
    FilterGroup* group = nullptr;
    TextureObject* input = nullptr;
    CaptureTarget sink;
};

TEST_F(FilterGroupTest, ChainRunsOnceAndTheTerminalFilterCanBeSwitchedOff) {
    on_gl([this] {
        build();
        EXPECT_EQ(group->get_terminal_filter(), b);
        EXPECT_TRUE(group->has_target(&sink));
        EXPECT_TRUE(b->has_target(&sink));

        frame(1);
        EXPECT_EQ(sink.updates, 1);
        EXPECT_EQ(sink.pixels, inverted_then_swapped(position_image(kSize, kSize)));
        // Both children ran, so the group let its input go and told its source.
        EXPECT_EQ(group->get_pending_target_updates(), 0);
        // With both children done, the pending count is 0 and get_texture_object returns nullptr.
        EXPECT_EQ(group->get_texture_object(), nullptr);

        // Setting is_enable on the group reaches the terminal filter B. The next frame reaches the
        // sink as the original image, with neither inversion nor swap.
        ASSERT_TRUE(group->get_property_helper()->set_property("is_enable", 0));
        EXPECT_FALSE(b->is_enable());
        frame(2);
        EXPECT_EQ(sink.pixels, position_image(kSize, kSize));

        ASSERT_TRUE(group->get_property_helper()->set_property("is_enable", 1));
        EXPECT_TRUE(b->is_enable());
        // A scale of 0.5 in both directions leaves the sink's pixels and its 8×8 size unchanged
        // for this chain.
        group->set_texture_scale(0.5f, 0.5f);
        frame(3);
        EXPECT_EQ(sink.pixels, inverted_then_swapped(position_image(kSize, kSize)));
        EXPECT_EQ(sink.width, kSize);
        EXPECT_EQ(sink.height, kSize);
        tear_down();
    });
}

TEST_F(FilterGroupTest, InputIsHeldUntilEveryChildHasRun) {
    on_gl([this] {
        build();
        // A child that needs two inputs never runs on the group's input alone.
        Filter* waiting = shader_filter("gl_FragColor = c0 + c1;", 2);
        // This two-input child is never given a second input, so it cannot run on the group's
        // input alone.
        group->add_filter(waiting);
        // The reference count taken before the frame shows that the group keeps an extra reference
        // while a child is still pending.
        const int held_before = input->get_reference_count();
        frame(1);
        EXPECT_EQ(sink.updates, 1);
        // The sink is still updated once by B, but one child stays pending, so the group keeps the
        // input texture.
        EXPECT_EQ(group->get_pending_target_updates(), 1);
        EXPECT_EQ(group->get_texture_object(), input);
        EXPECT_GT(input->get_reference_count(), held_before);
        waiting->release();
        tear_down();
    });
}

TEST_F(FilterGroupTest, ChildrenAreHeldOnceAndAnEmptyGroupDoesNothing) {
    on_gl([this] {
        FilterGroup* empty = FilterGroup::create();
        ASSERT_NE(empty, nullptr);
        EXPECT_FALSE(empty->has_target(&sink));
        EXPECT_TRUE(empty->get_targets().empty());
        // With no children there is no terminal filter to attach to, so the target list stays
        // empty and the update below reaches no sink.
        empty->add_target(&sink);
        EXPECT_TRUE(empty->get_targets().empty());
        TextureObject* texture = make_texture(kSize, kSize, position_image(kSize, kSize));
        empty->set_input_texture_object(texture, ae::ROTATION_NONE, 0);
        empty->update(1);
        EXPECT_EQ(sink.updates, 0);
        empty->release();
        texture->release(true);

        Filter* child = shader_filter("gl_FragColor = c0;");
        // The duplicate in the list is stored once. The child's count of 2 is the caller's
        // reference plus one held by the group, and adding it again changes nothing.
        FilterGroup* group_of_one = FilterGroup::create({child, child});
        ASSERT_NE(group_of_one, nullptr);
        EXPECT_EQ(group_of_one->get_filters().size(), 1u);
        EXPECT_EQ(child->get_reference_count(), 2);
        group_of_one->add_filter(child);
        EXPECT_EQ(child->get_reference_count(), 2);
        // Removing the terminal filter leaves it the terminal filter.
        group_of_one->remove_filter(child);
        // The removal drops the group's reference, 2 to 1, but get_terminal_filter still returns
        // the child.
        EXPECT_EQ(child->get_reference_count(), 1);
        EXPECT_EQ(group_of_one->get_terminal_filter(), child);
        group_of_one->release();
        child->release();
    });
}

}  // namespace
