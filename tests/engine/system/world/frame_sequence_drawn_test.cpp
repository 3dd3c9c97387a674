// Image sequences played on screen quads and read back: sequence containers, numbered PNG files
// prefetched on the IO thread, and an image-sequence node's own texture replaced in place.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context/context_dispatcher.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/system/world/hud_component.h"
#include "seq_fixture.h"
#include "world_scene_fixture.h"

namespace ae::test {
namespace {

// Opaque colours, one per frame, told apart by reading the pixel at the centre of the screen.
constexpr std::array<uint8_t, 4> k_red{255, 0, 0, 255};
constexpr std::array<uint8_t, 4> k_green{0, 255, 0, 255};
constexpr std::array<uint8_t, 4> k_blue{0, 0, 255, 255};

// Encodes RGBA pixels as PNG bytes in a string for write_file; lodepng::encode returns 0 on
// success.
std::string png_file(unsigned width, unsigned height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> file;
    EXPECT_EQ(lodepng::encode(file, rgba, width, height), 0u);
    return std::string(file.begin(), file.end());
}

class FrameSequenceTest : public WorldSceneTest {
protected:
    // "res/anim/fire.seq" with one 4 x 4 frame per colour.
    void write_sequence(const std::vector<std::array<uint8_t, 4>>& colours) {
        SeqSpec spec;
        spec.width = 4;
        spec.height = 4;
        // A row is 16 bytes: 4 pixels of 4 bytes each.
        spec.row_size = 16;
        spec.frame_count = int(colours.size());
        spec.colours = colours;
        dir.write_file("res/anim/fire.seq", make_seq_file(spec));
    }
    // A quad over the whole screen playing `path` with `values`.
    FramePictureComponent* player(const std::string& path, std::initializer_list<std::pair<const char*, int32_t>> values) {
        // The HUD anchors the quad at the top left and scales it to the whole screen, so the
        // centre pixel shows the current frame.
        Entity* entity = screen_quad("fire");
        auto* hud = static_cast<HudComponent*>(entity->add_component(COMPONENT_HUD));
        hud->set_screen_size(k_width, k_height);
        hud->left_top_anchor = true;
        hud->screen_ratio = true;
        hud->set_scale_screen_ratio(1.0f, 1.0f);
        picture = static_cast<FramePictureComponent*>(entity->add_component(COMPONENT_FRAME_PICTURE));
        for (const auto& [key, value] : values) params.set(key, value);
        // configure and play run on the GL thread because they may create textures.
        on_gl([&] {
            picture->configure(&params, path);
            picture->play();
        });
        return picture;
    }
    // Steps the picture as the executor does, resuming and then advancing, on the GL thread.
    void advance(float dt) {
        on_gl([&] {
            picture->resume();
            picture->advance(dt);
        });
    }
    // A frame counts as held while a live texture under its name is in either the texture table or
    // the shared-texture table.
    bool held(const std::string& name) const {
        const HashedName key(name.c_str());
        return is_live(resources->find_texture(key)) || is_live(resources->find_shared_texture(key));
    }
    std::array<uint8_t, 4> centre() {
        // Renders one frame, reads the pixel at the centre of the screen and narrows its ints to
        // bytes.
        const std::array<int, 4> p = at(run_frame(), k_width / 2, k_height / 2);
        return {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])};
    }

    FrameRendererParam params;
    FramePictureComponent* picture = nullptr;
};

TEST_F(FrameSequenceTest, ASequencePlaysEachFrameOnceAndLeavesNoTextureBehind) {
    write_sequence({k_red, k_green, k_blue});
    player("res/anim/fire.seq", {{"start_number", 0}, {"end_number", 2}, {"fps", 30}, {"repeat_count", 1}});
    std::vector<std::array<uint8_t, 4>> shown{centre()};
    // At most ten 33 ms steps at 30 fps, each colour change recorded once, so red, green and blue
    // must each appear in that order.
    for (int i = 0; i < 10 && !picture->is_finished(); ++i) {
        advance(33.0f);
        const std::array<uint8_t, 4> colour = centre();
        if (colour != shown.back()) shown.push_back(colour);
    }
    EXPECT_EQ(shown, (std::vector<std::array<uint8_t, 4>>{k_red, k_green, k_blue}));
    ASSERT_TRUE(picture->is_finished());
    const int last = picture->last_shown;
    // A further step after the end keeps the last frame on screen.
    advance(33.0f);
    EXPECT_EQ(picture->last_shown, last);
    // Container frames are named with an underscore, and none of their textures is still held
    // after playback.
    for (const char* name : {"res/anim/fire_0.seq", "res/anim/fire_1.seq", "res/anim/fire_2.seq"}) {
        EXPECT_FALSE(held(name)) << name;
    }
}

TEST_F(FrameSequenceTest, ALoopingSequenceKeepsAtMostTwoFrameTextures) {
    write_sequence({k_red, k_green, k_blue});
    // repeat_count 0 makes the sequence loop, so texture churn continues over all twelve calls.
    player("res/anim/fire.seq", {{"start_number", 0}, {"end_number", 2}, {"fps", 30}, {"repeat_count", 0}});
    std::vector<std::weak_ptr<GpuTexture>> made;
    auto* mesh = static_cast<MeshRenderComponent*>(picture->get_entity()->find_component(COMPONENT_MESH_RENDER));
    for (int i = 0; i < 12; ++i) {
        advance(34.0f);
        // The bound texture is kept only as a weak pointer, so the count below sees the textures
        // that are really still alive.
        made.push_back(mesh->material->get_texture("s_texColor"));
        size_t alive = 0;
        for (const auto& texture : made) alive += texture.expired() ? 0 : 1;
        // The current frame's texture and at most one other may be alive at any time.
        EXPECT_LE(alive, 2u) << "call " << i;
    }
    EXPECT_GE(picture->repeats_done, 3);
}

TEST_F(FrameSequenceTest, AnImageSequenceNodeShowsEachFrameInItsOwnTexture) {
    write_sequence({k_red, k_green, k_blue});
    Entity* entity = screen_quad("fire");
    // Node kind 2 is what makes this entity an image-sequence node.
    entity->set_node_kind(2);
    picture = static_cast<FramePictureComponent*>(entity->add_component(COMPONENT_FRAME_PICTURE));
    params.set("end_number", 2);
    params.set("fps", 30);
    on_gl([&] { picture->configure(&params, "res/anim/fire.seq"); });
    std::shared_ptr<Texture> texture;
    // The frame goes into one texture named after the entity with "_image_sequence_texture"
    // appended.
    on_gl([&] { texture = ResourceManager::get_instance()->get_resource<Texture>("fire_image_sequence_texture", 4); });
    ASSERT_TRUE(texture);
    GLuint name = 0;
    for (const auto& colour : {k_red, k_green, k_blue}) {
        std::vector<uint8_t> pixels;
        on_gl([&] {
            // The GL name taken on the first pass must stay the same for every frame, so frames
            // replace the texture's contents in place.
            if (!name) name = texture->get_texture_id();
            EXPECT_EQ(texture->get_texture_id(), name);
            // Reads back the 4 × 4 texture; 64 bytes is 16 pixels of 4 bytes.
            pixels = read_texture(name, 4, 4);
        });
        ASSERT_EQ(pixels.size(), 64u);
        EXPECT_EQ(pixel(pixels, 1, 1, 4), (std::array<int, 4>{colour[0], colour[1], colour[2], colour[3]}));
        // Jumping to the next frame fills the same texture with the next colour before the next
        // read.
        on_gl([&] { picture->jump_to_frame(picture->last_shown + 1); });
    }
    // The mesh's own material is not touched.
    auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER));
    EXPECT_FALSE(mesh->material->has_texture("s_texColor"));
    // Drops the test's reference to the shared texture before the fixture is torn down.
    texture.reset();
}

TEST_F(FrameSequenceTest, PrefetchedFilesAreReadyWhenDueAndGoneAfterPlayback) {
    // Five distinct colours; the last two are yellow and cyan.
    const std::array<uint8_t, 4> colours[5] = {k_red, k_green, k_blue, {255, 255, 0, 255}, {0, 255, 255, 255}};
    for (int i = 0; i < 5; ++i) {
        const auto& c = colours[i];
        // Numbered files fire0.png to fire4.png, each a 2 × 2 image of one colour.
        dir.write_file("res/anim/fire" + std::to_string(i) + ".png",
                       png_file(2, 2, std::vector<uint8_t>{c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3], c[0], c[1],
                                                           c[2], c[3], c[0], c[1], c[2], c[3]}));
    }
    player("res/anim/fire.png",
           {{"start_number", 0}, {"end_number", 4}, {"fps", 10}, {"repeat_count", 1}, {"pre_load", 1}});
    std::vector<std::array<uint8_t, 4>> shown{centre()};
    for (int i = 0; i < 10 && !picture->is_finished(); ++i) {
        // Each frame's decode has finished before it is due.
        ContextDispatcher::flush_instance();
        advance(100.0f);
        const std::array<uint8_t, 4> colour = centre();
        if (colour != shown.back()) shown.push_back(colour);
    }
    const std::vector<std::array<uint8_t, 4>> expected(std::begin(colours), std::end(colours));
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(picture->is_finished());
    const PrefetchStats& stats = FrameCache::stats();
    // Four of the five frames are counted as cache hits and none as misses.
    EXPECT_EQ(stats.hits, 4);
    EXPECT_EQ(stats.misses, 0);
    EXPECT_TRUE(stats.prefetch_active);
    // A second flush lets the last loads finish, so none is in flight and every frame texture can
    // be checked as released.
    ContextDispatcher::flush_instance();
    EXPECT_EQ(stats.in_flight.load(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(held("res/anim/fire" + std::to_string(i) + ".png")) << i;
}

}  // namespace
}  // namespace ae::test
