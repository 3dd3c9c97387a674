/*
 * Tests the AREngineConfigs store. It covers the defaults and how update_config reads JSON under
 * customize.render with its global, effect, postprocess and filter groups, and under common. Word
 * values are turned into ints and "w,h" texts into vec2 sizes, while refused or mistyped input
 * leaves earlier values and logs a line. Runtime setters mark an id until it is cleared, typed
 * getters give neutral values for an id holding another type, and the scene helpers read a bare
 * object. The store is a singleton, so each case starts from fresh_store.
 */
#include "engine/base/grade/ar_engine_configs.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::AREngineConfigs;

// The exact line update_config logs when the whole text fails to parse; tests check whether it
// appears or not.
const char kParseError[] = "error when parsing json string (AREngineConfigs::update_config)\n";

// Each use starts over from the defaults, as the process's first use does, with every log line on.
AREngineConfigs& fresh_store() {
    // Destroying the old instance before get_instance builds a new one keeps values from earlier
    // cases out; the level switches are set so LogCapture sees every line.
    register_defalut_log_module();
    for (uint8_t& level : g_log_level_switch) level = 1;
    AREngineConfigs::destroy_instance();
    return *AREngineConfigs::get_instance();
}

// Wraps members into one group: global_json(R"("msaa":"2x")") gives
// {"customize":{"render":{"global":{"msaa":"2x"}}}}.
std::string global_json(const std::string& members) {
    return "{\"customize\":{\"render\":{\"global\":{" + members + "}}}}";
}

std::string render_json(const std::string& group, const std::string& members) {
    return "{\"customize\":{\"render\":{\"" + group + "\":{" + members + "}}}}";
}

TEST(AREngineConfigs, FreshStoreHoldsTheDefaults) {
    const AREngineConfigs& store = fresh_store();
    // Pairs of raw config id and expected default int.
    const int int_defaults[][2] = {
        {0, 2},  {4, 2},  {5, 2},  {6, 8200}, {7, 8200}, {8, 8200}, {10, 32}, {11, 2}, {12, 2},
        {13, 3}, {14, 2}, {16, 2}, {17, 2},   {18, 1},   {19, 0},   {20, 2},  {21, 2},
    };
    for (const auto& entry : int_defaults) EXPECT_EQ(store.get_config_int(entry[0]), entry[1]) << entry[0];
    EXPECT_EQ(store.get_config_vec2(ae::CFG_GLOBAL_RESOLUTION), glm::vec2(1280, 720));
    EXPECT_EQ(store.get_config_vec2(ae::CFG_EFFECT_SHADOW_MAP_SIZE), glm::vec2(1024, 1024));
    EXPECT_EQ(store.get_config_string(ae::CFG_DEVICE_NAME), "");
    EXPECT_EQ(store.get_config_float(ae::CFG_DEVICE_TOTAL_MEMORY), 0.0f);
    EXPECT_EQ(store.get_config_string(ae::CFG_GRAPHIC_API_VERSION), "");
    // A fresh store carries no runtime marks.
    EXPECT_FALSE(store.is_changed_at_runtime(ae::CFG_GLOBAL_MSAA));
}

TEST(AREngineConfigs, WordValuesOfEveryKind) {
    struct Case {
        std::string json;
        int id;
        int value;
    };
    // Unknown or wrongly cased msaa words, shadow types and whiten types give 0, while an unknown
    // cpu_grade word keeps its default of 2.
    const Case cases[] = {
        {global_json(R"("msaa":"16x")"), ae::CFG_GLOBAL_MSAA, 64},
        {global_json(R"("msaa":"2x")"), ae::CFG_GLOBAL_MSAA, 16},
        {global_json(R"("msaa":"8x")"), ae::CFG_GLOBAL_MSAA, 48},
        {global_json(R"("msaa":"4X")"), ae::CFG_GLOBAL_MSAA, 0},
        {global_json(R"("msaa":"")"), ae::CFG_GLOBAL_MSAA, 0},
        {global_json(R"("cpu_grade":"poor")"), ae::CFG_CPU_GRADE, 0},
        {global_json(R"("gpu_grade":"low")"), ae::CFG_GPU_GRADE, 1},
        {global_json(R"("chip_grade":"super")"), ae::CFG_DEVICE_OVERAL_GRADE, 4},
        {global_json(R"("scene_load":"high")"), ae::CFG_GLOBAL_SCENE_LOAD, 3},
        {global_json(R"("cpu_grade":"ultra")"), ae::CFG_CPU_GRADE, 2},
        {global_json(R"("cpu_grade":"")"), ae::CFG_CPU_GRADE, 2},
        {global_json(R"("cpu_grade":"Poor")"), ae::CFG_CPU_GRADE, 2},
        {render_json("effect", R"("water_quality":"poor")"), ae::CFG_EFFECT_WATER_QUALITY, 0},
        {render_json("effect", R"("fountain_quality":"low")"), ae::CFG_EFFECT_VERTEX_ANIM_WATER_QUALITY, 1},
        {render_json("effect", R"("shadow_type":"basic")"), ae::CFG_EFFECT_SHADOW_TYPE, 0},
        {render_json("effect", R"("shadow_type":"pcf")"), ae::CFG_EFFECT_SHADOW_TYPE, 1},
        {render_json("effect", R"("shadow_type":"hard")"), ae::CFG_EFFECT_SHADOW_TYPE, 0},
        {render_json("effect", R"("bloom_quality":"super")"), ae::CFG_EFFECT_BLOOM_QUALITY, 4},
        {render_json("postprocess", R"("bloom_quality":"poor")"), ae::CFG_POST_PROCESS_BLOOM_QUALITY, 0},
        {render_json("filter", R"("skin_type":"smooth")"), ae::CFG_FILTER_SKIN_TYPE, 0},
        {render_json("filter", R"("skin_type":"mean")"), ae::CFG_FILTER_SKIN_TYPE, 3},
        {render_json("filter", R"("skin_type":"gauss")"), ae::CFG_FILTER_SKIN_TYPE, 2},
        {render_json("filter", R"("whiten_type":"curve")"), ae::CFG_FILTER_WHITEN_TYPE, 1},
        {render_json("filter", R"("whiten_type":"other")"), ae::CFG_FILTER_WHITEN_TYPE, 0},
        {render_json("filter", R"("face_shaping":"low")"), ae::CFG_FILTER_FACE_SHAPING_QUALITY, 1},
        {render_json("filter", R"("lut_quality":"high")"), ae::CFG_FILTER_LUT_QUALITY, 3},
        // Keys are found whatever their letter case; values are not.
        {R"({"Customize":{"RENDER":{"Global":{"MSAA":"8x"}}}})", ae::CFG_GLOBAL_MSAA, 48},
    };
    for (const Case& c : cases) {
        // A fresh store per case, so one case's value cannot pass for the next one's.
        AREngineConfigs& store = fresh_store();
        store.update_config(c.json);
        EXPECT_EQ(store.get_config_int(c.id), c.value) << c.json;
    }
}

TEST(AREngineConfigs, GlobalResolutionMsaaAndDeviceName) {
    AREngineConfigs& store = fresh_store();
    // Several members of one group are applied from a single update.
    store.update_config(global_json(R"("msaa":"16x","resolution":"1920,1080","device_name":"Pixel 7")"));
    EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 64);
    EXPECT_EQ(store.get_config_vec2(ae::CFG_GLOBAL_RESOLUTION), glm::vec2(1920, 1080));
    EXPECT_EQ(store.get_config_string(ae::CFG_DEVICE_NAME), "Pixel 7");
    // The empty name is a name too.
    store.update_config(global_json(R"("device_name":"")"));
    EXPECT_EQ(store.get_config_string(ae::CFG_DEVICE_NAME), "");

    // Spaces around the two numbers are accepted.
    store.update_config(render_json("effect", R"("shadow_map_size":" 2048 , 512")"));
    EXPECT_EQ(store.get_config_vec2(ae::CFG_EFFECT_SHADOW_MAP_SIZE), glm::vec2(2048, 512));
}

TEST(AREngineConfigs, UnusableSizesKeepTheEarlierValue) {
    // Each text is refused: wrong separator, zero, one number, empty, negative, not a number,
    // infinite, out of range, or trailing letters.
    const char* sizes[] = {"1920x1080", "0,720", "720", "", "-5,10", "nan,720", "inf,720",
                           "1e30,720", "100000,720", "720,abc", "1e999,720"};
    for (const char* size : sizes) {
        AREngineConfigs& store = fresh_store();
        ae::test::LogCapture log;
        store.update_config(global_json(std::string("\"resolution\":\"") + size + "\""));
        store.update_config(render_json("effect", std::string("\"shadow_map_size\":\"") + size + "\""));
        EXPECT_EQ(store.get_config_vec2(ae::CFG_GLOBAL_RESOLUTION), glm::vec2(1280, 720)) << size;
        EXPECT_EQ(store.get_config_vec2(ae::CFG_EFFECT_SHADOW_MAP_SIZE), glm::vec2(1024, 1024)) << size;
        // Each refusal logs a line tagged with the source file.
        EXPECT_TRUE(log.contains("(ar_engine_configs:")) << size;
    }
}

TEST(AREngineConfigs, RefusedTextsLeaveEarlierValuesIntact) {
    struct Case {
        const char* what;
        std::string json;
        bool parse_error;
    };
    // parse_error is true where the whole text is refused. Otherwise the JSON parses but a member
    // has the wrong type, and only that member is skipped. The NUL case shows that the full
    // string, not just the part up to the NUL, is parsed, since the text before it is valid JSON
    // that would set msaa.
    const Case cases[] = {
        {"not json", "customize", true},
        {"empty text", "", true},
        {"truncated", R"({"customize":{"render":{"global":{"msaa":"2x")", true},
        {"trailing text", global_json(R"("msaa":"2x")") + " trailing", true},
        {"embedded NUL", global_json(R"("msaa":"2x")") + std::string(1, '\0') + "x", true},
        {"root is an array", R"([{"customize":{}}])", true},
        {"grade as a number", global_json(R"("cpu_grade":3,"msaa":16)"), false},
        {"words as objects", render_json("filter", R"("skin_type":{},"lut_quality":["low"])"), false},
        {"device name as a number", global_json(R"("device_name":7)"), false},
        {"resolution as an array", global_json(R"("resolution":[1920,1080])"), false},
        {"render as a string", R"({"customize":{"render":"global"}})", true},
        {"global as an array", R"({"customize":{"render":{"global":[1,2]}}})", false},
        {"score as a string", R"({"customize":{"render":{}},"common":{"chip_score":"9000","cpu_score":8200,"gpu_score":8200}})",
         false},
        {"score beyond int", R"({"customize":{"render":{}},"common":{"chip_score":1e12,"cpu_score":8200,"gpu_score":8200}})",
         false},
        {"common as a number", R"({"customize":{"render":{}},"common":5})", false},
    };
    for (const Case& c : cases) {
        AREngineConfigs& store = fresh_store();
        // A value unlike the default, so a refused update that reset the name would show.
        store.set_config_string(ae::CFG_DEVICE_NAME, "kept");
        ae::test::LogCapture log;
        store.update_config(c.json);
        // Every case, parse error or not, logs at least one line.
        EXPECT_FALSE(log.lines().empty()) << c.what;
        EXPECT_EQ(log.contains(kParseError), c.parse_error) << c.what;
        // All defaults, with chip score still 8200 even where a score was out of int range or
        // given as a string.
        EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 32) << c.what;
        EXPECT_EQ(store.get_config_int(ae::CFG_CPU_GRADE), 2) << c.what;
        EXPECT_EQ(store.get_config_int(ae::CFG_FILTER_SKIN_TYPE), 1) << c.what;
        EXPECT_EQ(store.get_config_int(ae::CFG_FILTER_LUT_QUALITY), 2) << c.what;
        EXPECT_EQ(store.get_config_string(ae::CFG_DEVICE_NAME), "kept") << c.what;
        EXPECT_EQ(store.get_config_vec2(ae::CFG_GLOBAL_RESOLUTION), glm::vec2(1280, 720)) << c.what;
        EXPECT_EQ(store.get_config_int(ae::CFG_CHIP_SCORE), 8200) << c.what;
    }
}

TEST(AREngineConfigs, ParseErrorLineNamesTheSourceFile) {
    AREngineConfigs& store = fresh_store();
    ae::test::LogCapture log;
    store.update_config("{");
    const auto lines = log.matching(kParseError);
    ASSERT_EQ(lines.size(), 1u);
    // rfind at position 0 tests that the line starts with the source file tag.
    EXPECT_EQ(lines[0].text.rfind("(ar_engine_configs:", 0), 0u) << lines[0].text;
}

TEST(AREngineConfigs, CommonIsReadEvenWithoutRender) {
    const char* texts[] = {
        R"({"common":{"cpu_score":9000}})",
        R"({"customize":{},"common":{"cpu_score":9000}})",
        R"({"customize":{"render":{}},"common":{"cpu_score":9000}})",
    };
    for (const char* text : texts) {
        AREngineConfigs& store = fresh_store();
        ae::test::LogCapture log;
        store.update_config(text);
        // Common is applied whether customize and render are missing or empty.
        EXPECT_EQ(store.get_config_int(ae::CFG_CPU_SCORE), 9000) << text;
        // A missing score counts as 0.
        EXPECT_EQ(store.get_config_int(ae::CFG_CHIP_SCORE), 0) << text;
        EXPECT_EQ(store.get_config_int(ae::CFG_GPU_SCORE), 0) << text;
        EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 32) << text;
    }
    AREngineConfigs& store = fresh_store();
    ae::test::LogCapture log;
    store.update_config(R"({"common":{"cpu_score":9000}})");
    // Without customize the parse error line is still logged, though common was applied; an empty
    // render does not log it.
    EXPECT_TRUE(log.contains(kParseError));
    log.clear();
    store.update_config(R"({"customize":{"render":{}},"common":{"cpu_score":9000}})");
    EXPECT_FALSE(log.contains(kParseError));
}

TEST(AREngineConfigs, LaterUpdatesOverwriteOnlyWhatTheyHold) {
    AREngineConfigs& store = fresh_store();
    store.update_config(global_json(R"("msaa":"8x","cpu_grade":"low")"));
    // The second update holds only cpu_grade, so msaa keeps the 48 set by "8x".
    store.update_config(global_json(R"("cpu_grade":"high")"));
    EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 48);
    EXPECT_EQ(store.get_config_int(ae::CFG_CPU_GRADE), 3);
}

TEST(AREngineConfigs, RuntimeChangesAreMarkedUntilCleared) {
    AREngineConfigs& store = fresh_store();
    store.set_config_int_runtime(ae::CFG_GLOBAL_MSAA, 48);
    // Setting the same value twice still leaves the id marked, and the second clear below is a
    // no-op.
    store.set_config_int_runtime(ae::CFG_GLOBAL_MSAA, 48);
    EXPECT_TRUE(store.is_changed_at_runtime(ae::CFG_GLOBAL_MSAA));
    EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 48);
    store.clear_changed_at_runtime(ae::CFG_GLOBAL_MSAA);
    EXPECT_FALSE(store.is_changed_at_runtime(ae::CFG_GLOBAL_MSAA));
    store.clear_changed_at_runtime(ae::CFG_GLOBAL_MSAA);

    // "8x" maps to 48, the same as the runtime value, so this checks only that an update from text
    // leaves the mark cleared.
    store.update_config(global_json(R"("msaa":"8x")"));
    EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 48);
    EXPECT_FALSE(store.is_changed_at_runtime(ae::CFG_GLOBAL_MSAA));

    store.set_config_float_runtime(ae::CFG_DEVICE_TOTAL_MEMORY, 5744.5f);
    store.set_config_string_runtime(ae::CFG_GRAPHIC_API_VERSION, "OpenGL ES 3.2");
    store.set_config_vec2_runtime(ae::CFG_GLOBAL_RESOLUTION, 640, 480);
    EXPECT_FLOAT_EQ(store.get_config_float(ae::CFG_DEVICE_TOTAL_MEMORY), 5744.5f);
    EXPECT_EQ(store.get_config_string(ae::CFG_GRAPHIC_API_VERSION), "OpenGL ES 3.2");
    EXPECT_EQ(store.get_config_vec2(ae::CFG_GLOBAL_RESOLUTION), glm::vec2(640, 480));
    // Raw ids; each is expected to carry a runtime mark after the three typed setters above.
    for (int id : {2, 3, 9}) EXPECT_TRUE(store.is_changed_at_runtime(id)) << id;
}

TEST(AREngineConfigs, SetterReplacesTheTypeAndMismatchedGettersAreNeutral) {
    AREngineConfigs& store = fresh_store();
    // The string replaces the int the id held, so the int and vec2 getters give 0 and a zero
    // vector and log a mismatch line.
    store.set_config_string(ae::CFG_GLOBAL_MSAA, "4x");
    ae::test::LogCapture log;
    EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 0);
    EXPECT_EQ(store.get_config_vec2(ae::CFG_GLOBAL_MSAA), glm::vec2(0, 0));
    EXPECT_EQ(store.get_config_string(ae::CFG_GLOBAL_MSAA), "4x");
    EXPECT_TRUE(log.contains("(ar_engine_configs:"));
    // An unknown id reads as 0.
    EXPECT_EQ(store.get_config_int(99), 0);
}

TEST(AREngineConfigs, SceneDescriptionHelpersReadTheirObject) {
    AREngineConfigs& store = fresh_store();
    cJSON* scene = cJSON_Parse(R"({"msaa":"2x","shadow_type":"pcf","shadow_map_size":"512,256"})");
    ASSERT_NE(scene, nullptr);
    // The helpers take the scene object itself, with no customize wrapper, and the caller deletes
    // it; the getters run after the delete, so the values must already be held by the store.
    store.update_msaa_config(scene);
    store.update_shadow_config(scene);
    cJSON_Delete(scene);
    EXPECT_EQ(store.get_config_int(ae::CFG_GLOBAL_MSAA), 16);
    EXPECT_EQ(store.get_config_int(ae::CFG_EFFECT_SHADOW_TYPE), 1);
    EXPECT_EQ(store.get_config_vec2(ae::CFG_EFFECT_SHADOW_MAP_SIZE), glm::vec2(512, 256));
}

}  // namespace
