/*
 * Runs the whole makeup filter on the fixture's synthetic face and compares the pixels it reads
 * back. The tests cover where each layer paints, the fixed drawing order, frames whose input must
 * come out unchanged, and the GL state left after a draw. They also cover face-node mapping across
 * several tracked faces, reuse of earlier landmark points, eye points widened by the eye shadow,
 * debug lines, and the end-of-sequence message reaching Lua. Each test makes filters with
 * make_filter inside on_gl, sets keys with set, and textures layers through dress or png. run then
 * renders one frame, and where face data is fed for a time stamp, the same value is passed to run
 * as pts.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <vector>

#include "beauty_makeup_fixture.h"
#include "engine/base/data/landmark.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/filter_framework/filter.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"

namespace {

using ae::BeautyMakeupFilter;
using ae::LandMark;
using namespace ae::test;

class MakeupFilterDrawTest : public BeautyMakeupFilterTest {
protected:
    // Every layer textured with small images that show wherever they land.
    void dress(BeautyMakeupFilter& filter) {
        set(filter, "cover/texture_path", png("cover.png", from_bytes(0, 0, 0, 0)).c_str());
        set(filter, "cheeks/texture_path", png("cheeks.png", from_bytes(120, 40, 200, 255)).c_str());
        set(filter, "highlight/texture_path", png("highlight.png", from_bytes(250, 250, 250, 255)).c_str());
        set(filter, "eyeshadow/texture_path", png("shadow.png", from_bytes(20, 200, 60, 255)).c_str());
        set(filter, "eyeliner/texture_path", png("liner.png", from_bytes(10, 10, 10, 128)).c_str());
        set(filter, "eyeshadow/first_blend_mode", 5);
        set(filter, "eyeliner/first_blend_mode", 1);
        set(filter, "eyebrow/texture_path", png("brow.png", from_bytes(40, 20, 10, 255)).c_str());
        set(filter, "lips/texture_path", png("lips.png", from_bytes(180, 60, 80, 255)).c_str());
        set(filter, "lips/mask_texture_path", png("lips_mask.png", from_bytes(0, 255, 0, 255)).c_str());
        set(filter, "lips/first_blend_mode", 2);
        set(filter, "eyeball/texture_path", png("lens.png", from_bytes(30, 120, 250, 255)).c_str());
        set(filter, "eyeball/mask_texture_path", png("eye_mask.png", from_bytes(255, 255, 255, 255)).c_str());
    }
    // Pixels no layer's mesh reaches.
    std::vector<MeshSample> far_from_face() const {
        // Starts from samples outside mesh 0 and keeps only those that none of mesh types 1 to 4
        // covers either.
        std::vector<MeshSample> out;
        for (const MeshSample& sample : outside(mesh_of(0))) {
            bool reached = false;
            for (int type = 1; type <= 4; ++type) reached = reached || covers(mesh_of(type), sample);
            if (!reached) out.push_back(sample);
        }
        return out;
    }
    void expect_unchanged(const std::vector<uint8_t>& drawn) {
        // Byte-for-byte against the fixture's source pixels, so a change of a single level fails.
        EXPECT_EQ(drawn, image.pixels);
    }
};

TEST_F(MakeupFilterDrawTest, AllLayersPaintTheirRegionsInPlaceAndLeaveTheRestAlone) {
    on_gl([&] {
        BeautyMakeupFilter& filter = make_filter();
        dress(filter);
        bool same_output = false;
        // same_output is true only when the capture target received input 0's own texture, that
        // is, the layers drew into the frame itself.
        const std::vector<uint8_t> drawn = run(filter, 1, &same_output);
        EXPECT_TRUE(same_output);
        // Lips (type 2), eyes (1), brows (3) and cheeks (0).
        for (int type : {2, 1, 3, 0}) {
            SCOPED_TRACE(type);
            // Every sample within each mesh must differ from the source frame.
            for (const MeshSample& sample : inside(mesh_of(type), 4)) expect_changed(drawn, sample, frame_colour(sample));
        }
        const std::vector<MeshSample> far = far_from_face();
        EXPECT_FALSE(far.empty());
        // Tolerance 0: pixels beyond every mesh must equal the source exactly, and there must be
        // some.
        for (const MeshSample& sample : far) expect_colour(drawn, sample, frame_colour(sample), 0);
    });
}

TEST_F(MakeupFilterDrawTest, LayersDrawInTheirFixedOrderWhateverTheyWereEnabledIn) {
    const Colour cover = from_bytes(30, 90, 200, 255);
    const Colour cheek = from_bytes(204, 204, 204, 128);
    on_gl([&] {
        BeautyMakeupFilter& filter = make_filter();
        set(filter, "cover/texture_path", png("cover.png", cover).c_str());
        set(filter, "cheeks/texture_path", png("cheeks.png", cheek).c_str());
        // Enabled in the order cheeks, cover; the formula below holds only if the cover is still
        // drawn first.
        only(filter, {BeautyMakeupFilter::kCheeks, BeautyMakeupFilter::kCover});
        const std::vector<uint8_t> drawn = run(filter);
        // The blush lies over the cover: half of it, half the frame under it multiplied.
        const float a = cheek[3];
        for (const MeshSample& sample : inside(mesh_of(0))) {
            const Colour frame = frame_colour(sample);
            Colour expected{};
            // Cheek alpha is 128/255 ≈ 0.502. For red (cheek 204/255 = 0.8, cover 30/255 ≈ 0.118),
            // expected is 0.502·0.8·frame + 0.498·0.118 ≈ 0.402·frame + 0.059.
            for (int c = 0; c < 3; ++c) expected[c] = a * frame[c] * cheek[c] + (1 - a) * cover[c];
            // Alpha is copied from the output, so only the three colour channels are compared,
            // within 2 levels.
            expected[3] = pixel(drawn, sample)[3];
            expect_colour(drawn, sample, expected, 2);
        }
    });
}

// Frames on which the filter must leave input 0 exactly as it was.
TEST_F(MakeupFilterDrawTest, NothingIsPaintedWithoutAFaceOrLayersOrForAFaceThatIsNotThere) {
    on_gl([&] {
        {
            SCOPED_TRACE("all layers off");
            BeautyMakeupFilter& filter = make_filter();
            dress(filter);
            set(filter, "all_makeups/is_enable", 0);
            expect_unchanged(run(filter));
        }
        {
            SCOPED_TRACE("face node index 1 with one face");
            BeautyMakeupFilter& filter = make_filter();
            dress(filter);
            set(filter, "beauty_makeup_filter/face_node_index", 1);
            // The fixture supplies one face, so node index 1 has nothing to paint.
            expect_unchanged(run(filter));
        }
        {
            SCOPED_TRACE("filter disabled");
            BeautyMakeupFilter& filter = make_filter();
            dress(filter);
            set(filter, "beauty_makeup_filter/is_enable", 0);
            expect_unchanged(run(filter));
        }
        {
            SCOPED_TRACE("no face");
            BeautyMakeupFilter& filter = make_filter();
            dress(filter);
            // Empties the store's face data for time stamp 2, the pts given to run next.
            LandMark::get_instance()->set_face_data(nullptr, 0, 0, 0, 2);
            expect_unchanged(run(filter, 2));
        }
    });
}

// Culling and all four blend factors come back as they were, drawn or not.
TEST_F(MakeupFilterDrawTest, CullingAndBlendingAreAsBeforeTheDraw) {
    struct Case {
        const char* name;
        int face_node_index;
        bool blend;
        bool cull;
    };
    const Case cases[] = {
        {"drawn, blending and culling on", 0, true, true},
        {"drawn, both off", 0, false, false},
        {"face missing, blending on", 1, true, false},
    };
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            BeautyMakeupFilter& filter = make_filter();
            dress(filter);
            set(filter, "beauty_makeup_filter/face_node_index", c.face_node_index);
            // Separate RGB and alpha factors are used so that state coming back through one
            // combined blend call would show up as a mismatch.
            c.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            c.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            glCullFace(GL_FRONT);
            run(filter);
            EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE);
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull ? GL_TRUE : GL_FALSE);
            GLint value = 0;
            glGetIntegerv(GL_CULL_FACE_MODE, &value);
            EXPECT_EQ(value, GL_FRONT);
            // Blend factors are checked only for cases that had blending on.
            if (!c.blend) continue;
            const GLenum names[] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA};
            const GLint expected[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE};
            for (int i = 0; i < 4; ++i) {
                glGetIntegerv(names[i], &value);
                EXPECT_EQ(value, expected[i]) << i;
            }
        }
        // Returns the context to GL's defaults (blend and cull off, back faces, ONE/ZERO) so later
        // tests on it start from the default state.
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glBlendFunc(GL_ONE, GL_ZERO);
    });
}

// Two tracked faces: the fixture's face (id 1) and a small one (id 2) low in the frame. Once the
// store has seen them in that order, node 0 stays with id 1 when the list turns round.
TEST_F(MakeupFilterDrawTest, WithFaceMappingTheNodesFaceIsPaintedAndAnUnusedNodePaintsNothing) {
    SyntheticFaceSpec fixture;
    fixture.centre_x = 120.0f;
    fixture.centre_y = 150.0f;
    fixture.size = 160.0f;
    fixture.id = 1;
    SyntheticFaceSpec small;
    small.centre_x = 40.0f;
    small.centre_y = 300.0f;
    small.size = 20.0f;
    small.id = 2;
    // Feeds a new set of synthetic faces for one time stamp; an ASSERT_TRUE failure returns from
    // this lambda only.
    auto feed = [](std::initializer_list<SyntheticFaceSpec> specs, int64_t time_stamp) {
        SyntheticFaces faces(kWidth, kHeight);
        for (const SyntheticFaceSpec& spec : specs) ASSERT_TRUE(faces.add_face(spec));
        faces.feed(*LandMark::get_instance(), time_stamp);
    };
    struct Case {
        const char* name;
        int node;
        bool mapping;
        bool painted;
    };
    const Case cases[] = {
        {"node 0 through the mapping is the fixture's face", 0, true, true},
        {"node 0 without the mapping is list entry 0", 0, false, false},
        {"node 2 is free (-1)", 2, true, false},
    };
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // At time stamp 2 the fixture comes first, and mapping then records that order.
            // Feeding the list reversed at 3 puts the small face at entry 0.
            feed({fixture, small}, 2);
            LandMark::get_instance()->set_current_time_stamp(2);
            LandMark::get_instance()->map_face_index(0);
            feed({small, fixture}, 3);
            BeautyMakeupFilter& filter = make_filter();
            dress(filter);
            set(filter, "beauty_makeup_filter/support_multi_face", c.mapping ? 1 : 0);
            set(filter, "beauty_makeup_filter/face_node_index", c.node);
            // Samples in the type-2 mesh must change only when node 0 goes through the mapping to
            // the fixture's face.
            const std::vector<uint8_t> drawn = run(filter, 3);
            for (const MeshSample& sample : inside(mesh_of(2), 4)) {
                if (c.painted) {
                    expect_changed(drawn, sample, frame_colour(sample));
                } else {
                    expect_colour(drawn, sample, frame_colour(sample), 0);
                }
            }
        }
        SCOPED_TRACE("a vanished face (-2)");
        // Both faces are mapped at 4, then only the fixture is fed at 5, so node 1's face is gone
        // and nothing is painted.
        feed({fixture, small}, 4);
        LandMark::get_instance()->set_current_time_stamp(4);
        LandMark::get_instance()->map_face_index(0);
        feed({fixture}, 5);
        BeautyMakeupFilter& filter = make_filter();
        dress(filter);
        set(filter, "beauty_makeup_filter/support_multi_face", 1);
        set(filter, "beauty_makeup_filter/face_node_index", 1);
        expect_unchanged(run(filter, 5));
    });
}

// A face whose landmark list is cut short is there and valid, but yields no points.
TEST_F(MakeupFilterDrawTest, AFrameWithoutPointsReusesThePreviousOnesAndTheFirstDrawsNothing) {
    SyntheticFaceSpec spec;
    spec.centre_x = 120.0f;
    spec.centre_y = 150.0f;
    spec.size = 160.0f;
    spec.id = 1;
    SyntheticFaces faces(kWidth, kHeight);
    ASSERT_TRUE(faces.add_face(spec));
    ae::FaceResult broken = faces.result();
    // Ten landmarks keep the face present and valid but give no usable points.
    broken.landmarks[0].resize(10);
    LandMark& store = *LandMark::get_instance();
    on_gl([&] {
        BeautyMakeupFilter& filter = make_filter();
        dress(filter);
        store.set_face_data(&broken, 0, 0, 0, 2);
        // No earlier points exist yet, so the first such frame draws nothing.
        expect_unchanged(run(filter, 2));
        faces.feed(store, 3);
        const std::vector<uint8_t> first = run(filter, 3);
        EXPECT_NE(first, image.pixels);
        // Short again at 4: the points kept from time stamp 3 are reused, so the output equals the
        // earlier frame exactly.
        store.set_face_data(&broken, 0, 0, 0, 4);
        EXPECT_EQ(run(filter, 4), first);
    });
}

// Eye shadow widens the eye region in the shared points; the eyeliner drawn after it in the same
// frame lands on the widened region, and only when the eye shadow is drawn at all.
TEST_F(MakeupFilterDrawTest, WidenedEyePointsReachTheLayersDrawnAfterTheEyeShadow) {
    on_gl([&] {
        // Renders a red eyeliner with the eye shadow on or off at the given widening coefficient;
        // the eye shadow gets no texture of its own here.
        auto liner = [&](float coefficient, bool shadow_on) {
            BeautyMakeupFilter& filter = make_filter();
            set(filter, "eyeliner/texture_path", png("liner.png", from_bytes(250, 10, 10, 255)).c_str());
            set(filter, "eyeliner/first_blend_mode", 5);
            if (shadow_on) {
                only(filter, {BeautyMakeupFilter::kEyeshadow, BeautyMakeupFilter::kEyeliner});
            } else {
                only(filter, {BeautyMakeupFilter::kEyeliner});
            }
            set(filter, "eyeshadow/extend_coef", coefficient);
            return run(filter);
        };
        const std::vector<uint8_t> plain = liner(1.0f, true);
        EXPECT_NE(plain, image.pixels);
        // Coefficient 2 moves the liner only while the eye shadow layer runs; with it off, the
        // pixels match coefficient 1.
        EXPECT_NE(liner(2.0f, true), plain);
        EXPECT_EQ(liner(2.0f, false), plain);
    });
}

// The debug lines go over the painted face, and only when the layers were drawn.
TEST_F(MakeupFilterDrawTest, TheDebugModeDrawsTheMeshLinesOverThePaintedFace) {
    on_gl([&] {
        BeautyMakeupFilter& plain = make_filter();
        dress(plain);
        const std::vector<uint8_t> painted = run(plain);
        BeautyMakeupFilter& debug = make_filter();
        dress(debug);
        set(debug, "beauty_makeup_filter/debug_draw_mode", 1);
        const std::vector<uint8_t> lined = run(debug);
        int green = 0;
        // Steps four bytes per pixel: each pixel the lines changed must have green at 255, and at
        // least one must change.
        for (size_t i = 0; i < lined.size(); i += 4) {
            if (lined[i] == painted[i] && lined[i + 1] == painted[i + 1] && lined[i + 2] == painted[i + 2]) continue;
            EXPECT_EQ(lined[i + 1], 255);
            ++green;
        }
        EXPECT_GT(green, 0);
        set(debug, "beauty_makeup_filter/face_node_index", 1);
        expect_unchanged(run(debug));
    });
}

// A sequence that has played its repeats tells the scripts once, through the platform message
// bridge function they registered.
TEST_F(MakeupFilterDrawTest, TheEndOfALayersSequenceReachesTheScriptsOnce) {
    // The clock is declared before any draw, so sequence timing moves only with the ticks added
    // below.
    DrivenClock clock;
    ae::ARScriptVM vm;
    ASSERT_TRUE(vm.do_string("ends = 0\n"
                             "function on_platform_message(data)\n"
                             "  if data.action_id == 'makeup_filter_play_suc' then ends = ends + 1 end\n"
                             "end\n"));
    // Names the Lua function the platform message bridge calls with each message's data.
    vm.get_lua_handler()->register_lua_sdk_bridge("on_platform_message");
    // Two frames, 00000.png and 00001.png, in a folder named shine.
    const std::string sequence = sequence_folder("shine", {0, 1});
    on_gl([&] {
        BeautyMakeupFilter& filter = make_filter();
        only(filter, {BeautyMakeupFilter::kHighlight});
        set(filter, "highlight/sequence_count", 2);
        set(filter, "highlight/animation_interval", 1);
        set(filter, "highlight/animation_times", 1);
        set(filter, "highlight/sequence_texture_path", sequence.c_str());
        // Each run follows 2 ticks, more than the interval of 1. The two-frame, one-pass sequence
        // therefore ends within the six runs and must report it once.
        for (int frame = 0; frame < 6; ++frame) {
            DrivenClock::ticks += 2;
            run(filter);
        }
    });
    // The script's counter is read after on_gl has returned.
    lua_State* state = vm.get_lua_handler()->get_lua_state();
    lua_getglobal(state, "ends");
    EXPECT_EQ(lua_tointeger(state, -1), 1);
    lua_pop(state, 1);
}

TEST_F(MakeupFilterDrawTest, TheRegistryMakesTheFilterByItsClassName) {
    on_gl([&] {
        // Registration is run before the lookup by class name.
        ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
        ae::Filter* filter = ae::Filter::create("BeautyMakeupFilter");
        ASSERT_NE(dynamic_cast<BeautyMakeupFilter*>(filter), nullptr);
        filter->release();
    });
}

}  // namespace
