/*
 * Checks the makeup filter's property keys: each key's registered type and default, and what
 * setting a key does to the filter and its layers. all_defaults builds the expected key table from
 * the layer names plus fixed keys. MakeupPropertiesTest adds texture-pool counts and casts to the
 * lips and cheeks layers. Each behaviour is one row run on a new filter on the render thread and
 * read back through layer getters and uniforms. A last test checks that a 2,000-character cheeks
 * sequence prefix still loads its frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "beauty_makeup_fixture.h"
#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_debug.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/cheeks_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeball_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"
#include "engine/math/vector4.h"
#include "support/engine_state.h"

namespace {

using ae::BaseMakeUp;
using ae::BeautyMakeupFilter;
using ae::TextureObject;
using namespace ae::test;

using Filter = BeautyMakeupFilter;

struct Default {
    std::string key;
    std::string type;
    float number = 0.0f;  // ints and floats
};

// Every key with its type and registered default.
std::vector<Default> all_defaults() {
    std::vector<Default> out;
    for (int key = 0; key < Filter::kLayerCount; ++key) {
        const std::string name = Filter::k_layer_names[key];
        // Every layer gets these three keys; cheeks stops here and has its sequence keys in the
        // fixed list.
        out.push_back({name + "/is_enable", "int", 1});
        out.push_back({name + "/opacity", "float", 1});
        out.push_back({name + "/texture_path", "string"});
        if (key == Filter::kCheeks) continue;
        out.push_back({name + "/sequence_count", "int", 4});
        for (const char* suffix : {"/animation_interval", "/animation_times", "/play_state"}) {
            out.push_back({name + suffix, "int", 0});
        }
        out.push_back({name + "/sequence_texture_path", "string"});
    }
    const Default fixed[] = {
        {"lips/first_blend_mode", "int", 0}, {"lips/second_blend_mode", "int", 0},
        {"lips/lipstick_render_mode", "int", 0}, {"lips/lut_correction_enabled", "int", 0},
        {"all_makeups/is_enable", "int", 1}, {"beauty_makeup_filter/is_enable", "int", 1},
        {"beauty_makeup_filter/face_node_index", "int", 0}, {"beauty_makeup_filter/support_multi_face", "int", 0},
        {"beauty_makeup_filter/debug_draw_mode", "int", 0}, {"highlight/first_blend_mode", "int", 0},
        {"highlight/second_blend_mode", "int", 0}, {"cheeks/sequence_count", "int", 0},
        {"cheeks/sequence_interval_ms", "int", 0}, {"eyeshadow/first_blend_mode", "int", 0},
        {"eyeshadow/second_blend_mode", "int", 0}, {"eyeshadow/third_blend_mode", "int", 0},
        {"eyeliner/first_blend_mode", "int", 0}, {"eyeliner/second_blend_mode", "int", 0},
        {"eyeliner/third_blend_mode", "int", 0}, {"eyebrow/first_blend_mode", "int", 0},
        {"eyebrow/first_shrink_mode", "int", 0}, {"eyeball/blend_mode", "int", 0},
        {"eyeball/reflective_blend_mode", "int", 0}, {"eyeball/is_mix_bg_color", "int", 0},
        {"lips/matt_smooth_intensity", "float", 0}, {"eyeball/opacity_scale", "float", 0.5f},
        {"eyeball/reflect_coef", "float", 0}, {"eyeshadow/extend_coef", "float", 1},
        {"lips/mask_texture_path", "string"}, {"lips/second_texture_path", "string"},
        {"highlight/second_texture_path", "string"}, {"cheeks/sequence_background_texture_path", "string"},
        {"cheeks/sequence_texture_path", "string"}, {"eyeshadow/second_texture_path", "string"},
        {"eyeshadow/third_texture_path", "string"}, {"eyeliner/second_texture_path", "string"},
        {"eyeliner/third_texture_path", "string"}, {"eyebrow/mask_texture_path", "string"},
        {"eyeball/mask_texture_path", "string"}, {"eyeball/reflect_texture_path", "string"},
        {"lips/lut_correction_color", "vector4"},
    };
    // With eight layers this gives 8·3 + 7·5 = 59 keys, and the fixed list adds 41, which is the
    // 100 distinct keys the next test asserts.
    out.insert(out.end(), std::begin(fixed), std::end(fixed));
    return out;
}

// Public: the table's rows reach the helpers through the test object.
class MakeupPropertiesTest : public BeautyMakeupFilterTest {
public:
    static int pooled(int width, int height) {
        // Counts pooled textures of this size with the default attributes; a rise of one means a
        // texture was given back.
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        return ae::Context::get_instance()->get_texture_pool()->pooled_count(width, height, &attributes);
    }
    static ae::LipsMakeUp& lips(Filter& filter) { return static_cast<ae::LipsMakeUp&>(*filter.get_layer(Filter::kLips)); }
    static ae::CheeksMakeUp& cheeks(Filter& filter) {
        return static_cast<ae::CheeksMakeUp&>(*filter.get_layer(Filter::kCheeks));
    }
};

TEST_F(MakeupPropertiesTest, EveryKeyReadsItsDefaultAndRegisteringSetsNoLayer) {
    const std::vector<Default> defaults = all_defaults();
    std::set<std::string> distinct;
    for (const Default& d : defaults) distinct.insert(d.key);
    // Guards the table: no key may appear twice.
    ASSERT_EQ(distinct.size(), 100u);
    on_gl([&] {
        Filter& filter = make_filter();
        ae::PropertyHelper& helper = *filter.get_property_helper();
        for (const Default& d : defaults) {
            SCOPED_TRACE(d.key);
            std::string type;
            ASSERT_TRUE(helper.get_property_type(d.key, type));
            EXPECT_EQ(type, d.type);
            if (d.type == "int") {
                // Sentinels -99 and "x" differ from every default, so a get that wrote nothing
                // fails.
                int value = -99;
                EXPECT_TRUE(helper.get_property(d.key, value));
                EXPECT_EQ(value, static_cast<int>(d.number));
            } else if (d.type == "float") {
                float value = -99;
                EXPECT_TRUE(helper.get_property(d.key, value));
                EXPECT_FLOAT_EQ(value, d.number);
            } else if (d.type == "string") {
                std::string value = "x";
                EXPECT_TRUE(helper.get_property(d.key, value));
                EXPECT_EQ(value, "");
            } else {
                ae::Vector4 value;
                EXPECT_TRUE(helper.get_property(d.key, value));
                // A vector4 default has w at 1 and x, y, z summing to zero.
                EXPECT_EQ(value.w, 1.0f);
                EXPECT_EQ(value.x + value.y + value.z, 0.0f);
            }
        }
        std::string comment;
        ASSERT_TRUE(helper.get_property_comment("lips/first_blend_mode", comment));
        EXPECT_NE(comment.find("lips/texture_blend_mode"), std::string::npos);
        // The layers keep their own starting state.
        EXPECT_EQ(filter.get_layer(Filter::kLips)->get_play_state(), BaseMakeUp::kPlaying);
        // Registering defaults leaves the layer's own play state and interval of 60 as they were.
        EXPECT_EQ(filter.get_layer(Filter::kLips)->get_frame_interval(), 60);
    });
}

// One row per key behaviour: what is set, and what the filter or its layers show afterwards.
TEST_F(MakeupPropertiesTest, SettingAKeyChangesWhatItsRowSays) {
    struct Case {
        const char* name;
        std::function<void(MakeupPropertiesTest&, Filter&)> run;
    };
    const Case cases[] = {
        {"cover/opacity clamps to 0 and 10 and ignores NaN with one line",
         [](MakeupPropertiesTest& t, Filter& f) {
             BaseMakeUp& cover = *f.get_layer(Filter::kCover);
             // -1 clamps to 0, and 11 clamps to 10.
             t.set(f, "cover/opacity", -1.0f);
             EXPECT_EQ(cover.get_opacity(), 0.0f);
             t.set(f, "cover/opacity", 11.0f);
             EXPECT_EQ(cover.get_opacity(), 10.0f);
             LogCapture log;
             // NaN keeps the last value and logs exactly one line.
             t.set(f, "cover/opacity", std::nanf(""));
             EXPECT_EQ(cover.get_opacity(), 10.0f);
             EXPECT_EQ(log.matching("make up:  index 7 opacity value is nan").size(), 1u);
         }},
        {"all layers off, then the lips on",
         [](MakeupPropertiesTest& t, Filter& f) {
             t.set(f, "all_makeups/is_enable", 0);
             t.set(f, "lips/is_enable", 1);
             // all_makeups/is_enable 0 turns every layer off, and only lips comes back on.
             for (int key = 0; key < Filter::kLayerCount; ++key) EXPECT_EQ(f.is_layer_enabled(key), key == Filter::kLips);
         }},
        {"lips/first_blend_mode switches the correction off",
         [](MakeupPropertiesTest& t, Filter& f) {
             // Any nonzero value reads back as uniform 1.
             t.set(f, "lips/lut_correction_enabled", 5);
             t.set(f, "lips/lut_correction_color", ae::Vector4(255, 0, 0, 0.5f));
             EXPECT_EQ(lips(f).get_int_uniform("lut_correction_enabled"), 1);
             // Setting the first blend mode also turns the correction off and puts the colour back
             // to its default.
             t.set(f, "lips/first_blend_mode", 2);
             EXPECT_EQ(lips(f).get_int_uniform("texture_blend_mode"), 2);
             EXPECT_EQ(lips(f).get_int_uniform("lut_correction_enabled"), 0);
             const ae::Vector4 colour = lips(f).get_lut_correction_color();
             EXPECT_EQ(colour.x + colour.y + colour.z, 0.0f);
             EXPECT_EQ(colour.w, 1.0f);
         }},
        {"cheeks sequence: nothing before a count, appended twice, emptied by -1 keeping the count",
         [](MakeupPropertiesTest& t, Filter& f) {
             const std::string prefix = t.frames("blush_", {0, 1});
             // The count is still 0, so nothing loads.
             t.set(f, "cheeks/sequence_texture_path", prefix.c_str());
             EXPECT_EQ(cheeks(f).get_sequence_size(), 0);
             t.set(f, "cheeks/sequence_count", 2);
             // Two loads of two frames append to 4.
             t.set(f, "cheeks/sequence_texture_path", prefix.c_str());
             t.set(f, "cheeks/sequence_texture_path", prefix.c_str());
             EXPECT_EQ(cheeks(f).get_sequence_size(), 4);
             t.set(f, "cheeks/sequence_background_texture_path", t.png("under.png", from_bytes(9, 9, 9, 255)).c_str());
             EXPECT_NE(cheeks(f).get_sequence_background_texture(), nullptr);
             // -1 empties frames and background but leaves the count at 2.
             t.set(f, "cheeks/sequence_count", -1);
             EXPECT_EQ(cheeks(f).get_sequence_size(), 0);
             EXPECT_EQ(cheeks(f).get_sequence_background_texture(), nullptr);
             EXPECT_EQ(cheeks(f).get_sequence_count(), 2);
         }},
        {"a sequence loads as many frames as its count and leaves out missing ones",
         [](MakeupPropertiesTest& t, Filter& f) {
             const std::string folder = t.sequence_folder("shine", {0, 1, 3});
             BaseMakeUp& highlight = *f.get_layer(Filter::kHighlight);
             t.set(f, "highlight/sequence_count", 2);
             t.set(f, "highlight/sequence_texture_path", folder.c_str());
             EXPECT_EQ(highlight.get_animation_frames().size(), 2u);
             // Files 0, 1 and 3 exist. Count 2 loads 00000 and 00001, while count 4 tries 0 to 3,
             // skips the missing 00002 and loads 3 frames.
             t.set(f, "highlight/sequence_count", 4);
             t.set(f, "highlight/sequence_texture_path", folder.c_str());
             EXPECT_EQ(highlight.get_animation_frames().size(), 3u);
             EXPECT_EQ(highlight.get_play_state(), BaseMakeUp::kPlaying);
         }},
        {"a texture path ends a sequence",
         [](MakeupPropertiesTest& t, Filter& f) {
             const std::string folder = t.sequence_folder("brow", {0, 1, 2, 3});
             BaseMakeUp& brow = *f.get_layer(Filter::kEyebrow);
             // The default count of 4 loads all four frames.
             t.set(f, "eyebrow/sequence_texture_path", folder.c_str());
             EXPECT_EQ(brow.get_animation_frames().size(), 4u);
             // A still texture empties the frame list and sets the material texture.
             t.set(f, "eyebrow/texture_path", t.png("brow.png", from_bytes(40, 20, 10, 255)).c_str());
             EXPECT_TRUE(brow.get_animation_frames().empty());
             EXPECT_NE(brow.get_material_texture(), nullptr);
         }},
        {"a same-size reload keeps the texture, another size gives it back to the pool",
         [](MakeupPropertiesTest& t, Filter& f) {
             BaseMakeUp& lips_layer = *f.get_layer(Filter::kLips);
             t.set(f, "lips/texture_path", t.png("a.png", from_bytes(1, 2, 3, 255), 4, 4).c_str());
             TextureObject* first = lips_layer.get_material_texture();
             ASSERT_NE(first, nullptr);
             // Same 4×4 size: the texture object is reused.
             t.set(f, "lips/texture_path", t.png("b.png", from_bytes(4, 5, 6, 255), 4, 4).c_str());
             EXPECT_EQ(lips_layer.get_material_texture(), first);
             const int before = pooled(4, 4);
             // A 6×2 image gives the 4×4 texture back to the pool, adding one 4×4 entry.
             t.set(f, "lips/texture_path", t.png("c.png", from_bytes(4, 5, 6, 255), 6, 2).c_str());
             EXPECT_EQ(pooled(4, 4), before + 1);
             // A missing file still leaves a texture set.
             t.set(f, "lips/texture_path", t.folder.path() + "/missing.png");
             EXPECT_NE(lips_layer.get_material_texture(), nullptr);
         }},
        {"the eyeball mask replaces the eye-only texture and gives the old one back",
         [](MakeupPropertiesTest& t, Filter& f) {
             auto& eyeball = static_cast<ae::EyeBallMakeUp&>(*f.get_layer(Filter::kEyeball));
             t.set(f, "eyeball/mask_texture_path", t.png("m1.png", from_bytes(255, 255, 255, 255), 4, 4).c_str());
             ASSERT_NE(eyeball.get_eye_mask_texture(), nullptr);
             const int before = pooled(4, 4);
             // An 8×8 mask replaces the 4×4 one, which goes back to the pool.
             t.set(f, "eyeball/mask_texture_path", t.png("m2.png", from_bytes(255, 255, 255, 255), 8, 8).c_str());
             EXPECT_EQ(pooled(4, 4), before + 1);
             EXPECT_EQ(eyeball.get_eye_mask_texture()->_width, 8);
         }},
        {"debug draw mode: 0 without a drawer, -1 keeps it, 0 removes it",
         [](MakeupPropertiesTest& t, Filter& f) {
             t.set(f, "beauty_makeup_filter/debug_draw_mode", 0);
             EXPECT_EQ(f.get_debug_drawer(), nullptr);
             t.set(f, "beauty_makeup_filter/debug_draw_mode", 3);
             ASSERT_NE(f.get_debug_drawer(), nullptr);
             // -1 keeps the drawer and its mode 3, and 0 then removes it.
             t.set(f, "beauty_makeup_filter/debug_draw_mode", -1);
             ASSERT_NE(f.get_debug_drawer(), nullptr);
             EXPECT_EQ(f.get_debug_drawer()->get_draw_mode(), 3);
             t.set(f, "beauty_makeup_filter/debug_draw_mode", 0);
             EXPECT_EQ(f.get_debug_drawer(), nullptr);
         }},
        {"a value of another type fails and changes nothing",
         [](MakeupPropertiesTest& t, Filter& f) {
             // Int to a float key, float to an int key and an unknown key all fail, and the values
             // stay at their defaults.
             EXPECT_FALSE(t.set(f, "cover/opacity", 3));
             EXPECT_EQ(f.get_layer(Filter::kCover)->get_opacity(), 1.0f);
             EXPECT_FALSE(t.set(f, "lips/is_enable", 0.0f));
             EXPECT_TRUE(f.is_layer_enabled(Filter::kLips));
             EXPECT_FALSE(t.set(f, "lips/no_such_key", 1));
         }},
    };
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each row gets a filter of its own, released in TearDown.
            c.run(*this, make_filter());
        }
    });
}

// A sequence prefix of 2,000 characters still names its frames whole.
TEST_F(MakeupPropertiesTest, AVeryLongCheeksSequencePathIsFormattedWhole) {
    std::string relative;
    while (folder.path().size() + 1 + relative.size() < 1990) relative += std::string(200, 'd') + "/";
    // The loop adds 201-character segments until the full prefix would reach at least 1990.
    // Resizing then makes folder + "/" + relative exactly 2000 characters.
    relative.resize(2000 - folder.path().size() - 1);
    // A trailing '/' would make the prefix a folder; 'e' keeps it a file-name prefix.
    if (relative.back() == '/') relative.back() = 'e';
    const std::string prefix = frames(relative, {0});
    ASSERT_EQ(prefix.size(), 2000u);
    on_gl([&] {
        Filter& filter = make_filter();
        set(filter, "cheeks/sequence_count", 1);
        set(filter, "cheeks/sequence_texture_path", prefix.c_str());
        // The single frame, prefix + "00000.png", must load.
        EXPECT_EQ(cheeks(filter).get_sequence_size(), 1);
    });
}

}  // namespace
