// Class `FilterManager` of module `ae` on the process's real filter manager and render context:
// argument and self errors, creation and lookup by reuse, properties with their conversions, a
// released manager cut off from every state, and a case whose script wires filters that real
// frames then show.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/bindings/script_bindings.h"
#include "engine/bindings/script_state.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/source.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "engine/image-proc/filter_mgr/gaussian_kernel.h"
#include "engine/image-proc/filter_mgr/pipeline_fixture.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Exercises the ae.FilterManager script bindings from a ScriptState and checks each answer against
// the engine-side manager that PipelineTest provides. FilterManagerBindings puts the manager's
// handle in the Lua global fm before each test. It compares logged Lua errors with the exact texts
// that argument_error and self_error build. CaseFilters instead writes a case folder whose
// default.lua wires filters, loads it through ar_application_load_case, and runs further code in
// the case VM through run_in_case. It then renders frames and reads texture pixels back. Each
// frame starts by refilling the input with the edge image, because a filter with its own geometry
// draws over the input in place.
std::string argument_error(const std::string& function, const std::string& type, int position) {
    return "Lua error::#ferror in function '#ferror in function '" + function + "'.'|argument type:" + type +
           "|argument #" + std::to_string(position) + "|\n";
}

// The text logged when a method is called with a self that is not a live manager: a nil self, or a
// handle kept from before release_instance.
std::string self_error(const std::string& function) {
    return "Lua error::#ferror in function 'invalid 'self' in function '" + function + "''";
}

// Each test gets both the Lua side (fm in lua) and the C++ side (manager from PipelineTest) of the
// same filter manager.
class FilterManagerBindings : public PipelineTest {
protected:
    void SetUp() override {
        // Runs first so that manager and the pipeline exist before any script asks for the
        // instance.
        PipelineTest::SetUp();
        // Runs before the first script, so the errors that scripts log are seen by log.
        register_defalut_log_module();
        // run answers an empty string when the chunk ran without a Lua error; every assertion on
        // it below relies on that.
        ASSERT_EQ(lua.run("fm = ae.FilterManager:get_instance()"), "");
    }

    // Answers nullptr for an unknown id, so callers assert on it before dereferencing.
    PropertyHelper* properties(const std::string& id) {
        Filter* filter = manager->get_filter_by_id(id);
        return filter ? filter->get_property_helper() : nullptr;
    }

    // Declared before lua, so the capture is built before the state opens and is destroyed after
    // it; members are constructed in declaration order.
    LogCapture log;
    // A fresh Lua state per test with the base bindings opened, so the globals of one test never
    // reach another.
    ScriptState lua{open_base_script_bindings};
};

TEST_F(FilterManagerBindings, MisusedCallsAreLoggedAndAnsweredWithoutResults) {
    // One misused call and the exact argument error it must log.
    struct Case {
        const char* call;
        std::string text;
    };
    // Positions count self as argument #1, so in fm:create_filter('a', true) the string 'a' is #2
    // and the boolean true is #3, where a string is expected.
    const Case cases[] = {
        {"fm:create_filter('a', true)", argument_error("create_filter", "string", 3)},
        {"fm:get_current_time()", argument_error("get_current_time", "ae::FilterManager", 1)},
        {"fm:get_instance()", argument_error("get_instance", "ae::FilterManager", 1)},
        {"fm:create_filter_by_fragment_shader('T', 'n', 'x', nil)",
         argument_error("create_filter_by_fragment_shader", "number", 5)},
        {"fm:create_filter_by_internal_filter('a', 'b', 'c', 'd')",
         argument_error("create_filter_by_internal_filter", "boolean", 6)},
        {"fm:set_source_sync_property()", argument_error("set_source_sync_property", "boolean", 2)},
        {"fm:reset_pipeline(1)", argument_error("reset_pipeline", "[no object]", 2)},
        {"fm:register_property_vec3('i', 'v', nil)", argument_error("register_property_vec3", "value", 4)},
        {"fm:register_property_vec3('i', 'v', ae.ARVec2(1, 2))",
         argument_error("register_property_vec3", "ae::ARVec3", 4)},
        {"fm:update_filter_blend_func('i', 'abc', 1)", argument_error("update_filter_blend_func", "number", 3)},
        {"fm:update_property_attribute('i', 'n', nil)", argument_error("update_property_attribute", "value", 4)},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the counts below see only this call's lines.
        log.clear();
        // select('#', ...) counts the values the call returned, so n is 0 when the binding answers
        // with nothing at all.
        ASSERT_EQ(lua.run(std::string("n = select('#', ") + c.call + ")"), "") << c.call;
        EXPECT_EQ(lua.number("n"), 0) << c.call;
        EXPECT_EQ(log.matching(c.text).size(), 1u) << c.call;
        EXPECT_EQ(log.matching("Lua error::").size(), 1u) << c.call;
    }
    // The refused fragment-shader case named its filter 'n'; a refused call must leave no filter
    // of that name behind.
    EXPECT_TRUE(manager->get_filter_id_by_name("n", false).empty());

    // A nil self: the self error, and the call's last argument comes back.
    ASSERT_EQ(lua.run("r = ae.FilterManager.create_filter(nil, 'a', 'b')"), "");
    EXPECT_EQ(lua.string("r"), "b");
    // The nil self is reported with the self error, not as an argument error.
    EXPECT_TRUE(log.contains(self_error("create_filter")));
    // Nothing was created under the name 'a' given in the call.
    EXPECT_TRUE(manager->get_filter_id_by_name("a", false).empty());
}

TEST_F(FilterManagerBindings, CurrentTimeIsWholeMillisecondsOfTheWallClock) {
    // std::time has whole seconds, so before is the start of the current second in milliseconds.
    // With a clock at 1000.9 s, before is 1000000 and t1 is about 1000900. The 2000 ms window
    // still holds if a second boundary passes between the two readings.
    const double before = static_cast<double>(std::time(nullptr)) * 1000;
    // Called on the class table rather than on fm, and twice, so the second reading can be
    // compared with the first.
    ASSERT_EQ(lua.run("t1 = ae.FilterManager:get_current_time(); t2 = ae.FilterManager:get_current_time()"), "");
    const double t1 = lua.number("t1");
    const double t2 = lua.number("t2");
    // A value equal to its own floor has no fractional milliseconds.
    EXPECT_EQ(t1, std::floor(t1));
    EXPECT_GE(t2, t1);
    EXPECT_GE(t1, before);
    EXPECT_LT(t1, before + 2000);
}

TEST_F(FilterManagerBindings, ReuseDecidesBetweenSharingAndReplacing) {
    // Every result is stored in a global and checked from C++ after the whole chunk has run.
    ASSERT_EQ(lua.run(R"(
        shared1 = fm:create_filter('Tex2DFilter', 'shared', true)
        shared2 = fm:create_filter('Tex2DFilter', 'shared', true)
        own1 = fm:create_filter('Tex2DFilter', 'own')
        own2 = fm:create_filter('Tex2DFilter', 'own')
        by_name = fm:get_filter_id_by_name('shared')
        own_by_default = fm:get_filter_id_by_name('own')
        own_by_nil = fm:get_filter_id_by_name('own', nil)
        shared_by_nil = fm:get_filter_id_by_name('shared', nil)
        unknown = fm:create_filter('NoSuchFilter', 'x')
        n = select('#', fm:create_filter_by_internal_filter('Tex2DFilter', 12, nil, '', nil))
        id, t, nm, v, f = fm:create_filter_by_internal_filter('Tex2DFilter', 12, nil, '', nil)
        fragment = fm:create_filter_by_fragment_shader('Gain', 'g',
            'precision mediump float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; ' ..
            'void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }')
        bad_camera = fm:connect_filter_to_camera('no-dots')
    )"),
              "");
    const std::string shared = lua.string("shared1");
    EXPECT_FALSE(shared.empty());
    // With reuse true, a second create under the same name answers the same id instead of making a
    // new filter.
    EXPECT_EQ(lua.string("shared2"), shared);
    const std::string own1 = lua.string("own1");
    const std::string own2 = lua.string("own2");
    EXPECT_NE(own1, own2);
    EXPECT_EQ(manager->get_filter_by_id(own1), nullptr);
    EXPECT_NE(manager->get_filter_by_id(own2), nullptr);
    EXPECT_EQ(lua.string("by_name"), shared);
    EXPECT_EQ(lua.string("own_by_default"), "");
    EXPECT_EQ(lua.string("own_by_nil"), own2);
    EXPECT_EQ(lua.string("shared_by_nil"), "");
    // An unknown filter class is answered with an empty id, not an error.
    EXPECT_EQ(lua.string("unknown"), "");

    // The internal-filter create answers five values even when nil is passed for some arguments.
    EXPECT_EQ(lua.number("n"), 5);
    EXPECT_NE(manager->get_filter_by_id(lua.string("id")), nullptr);
    EXPECT_EQ(lua.string("t"), "Tex2DFilter");
    // The number 12 passed as the name comes back as the string "12"; the nil arguments come back
    // as empty strings.
    EXPECT_EQ(lua.string("nm"), "12");
    EXPECT_EQ(lua.string("v"), "");
    EXPECT_EQ(lua.string("f"), "");

    // input_count left out: a filter of one input.
    Filter* fragment = manager->get_filter_by_id(lua.string("fragment"));
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->get_input_count(), 1);
    // An id without dots is not one the manager hands out, so connecting it to the camera is
    // refused with false.
    EXPECT_FALSE(lua.boolean("bad_camera"));
}

TEST_F(FilterManagerBindings, PropertiesTakeConvertedCopiesAndReportTheEngineResult) {
    ASSERT_EQ(lua.run(R"(
        id = fm:create_filter('Tex2DFilter', 'props')
        first = fm:register_property_int(id, 'level', 1)
        again = fm:register_property_int(id, 'level', 2)
        up = fm:update_property_int(id, 'level', 3.7)
    )"),
              "");
    const std::string id = lua.string("id");
    // Guards the dereferences below; the property helper exists only if the filter was created.
    ASSERT_NE(properties(id), nullptr);
    EXPECT_TRUE(lua.boolean("first"));
    EXPECT_FALSE(lua.boolean("again"));
    EXPECT_TRUE(lua.boolean("up"));
    int level = 0;
    ASSERT_TRUE(properties(id)->get_property("level", level));
    EXPECT_EQ(level, 3);
    ASSERT_EQ(lua.run("fm:update_property_int(id, 'level', -3.7)"), "");
    ASSERT_TRUE(properties(id)->get_property("level", level));
    EXPECT_EQ(level, -3);

    ASSERT_EQ(lua.run(R"(
        fm:register_property_float(id, 'gain', 1)
        fm:update_property_float(id, 'gain', 0.1)
        missing = fm:update_property_float('Tex2DFilter.props.1', 'gain', 1)
        v = ae.ARVec3(1, 2, 3)
        fm:register_property_vec3(id, 'v', v, nil)
        v.x = 9
        draw_results = select('#', fm:update_property_draw_mode(id, 1))
        draw_id = fm:update_property_draw_mode(id, 1)
        blend, blend_id = fm:update_filter_blend_func(id, 770, 771)
    )"),
              "");
    float gain = 0;
    ASSERT_TRUE(properties(id)->get_property("gain", gain));
    // Lua's 0.1 is a double; the stored float equals 0.1f, the same value converted to float.
    EXPECT_EQ(gain, 0.1f);
    EXPECT_FALSE(lua.boolean("missing"));
    Vector3 v;
    ASSERT_TRUE(properties(id)->get_property("v", v));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(lua.number("draw_results"), 1);
    EXPECT_EQ(lua.string("draw_id"), id);
    EXPECT_EQ(properties(id)->draw_mode, 1);
    // The blend-function update answers success and then the filter's id.
    EXPECT_TRUE(lua.boolean("blend"));
    EXPECT_EQ(lua.string("blend_id"), id);
}

TEST_F(FilterManagerBindings, ListsReachTheEngineOnlyAsMaps) {
    ASSERT_EQ(lua.run("id = fm:create_filter('Tex2DFilter', 'lists')"), "");
    const std::string id = lua.string("id");
    // The float array is registered from C++ with two zero floats, so the script can update it
    // only through a map.
    const float none[] = {0, 0};
    ASSERT_TRUE(manager->register_property_float_array(id, "points", none, 2, ""));
    ASSERT_EQ(lua.run(R"(
        set = fm:update_property_point_mapdata(id, 'points', {['0'] = ae.ARVec2(1, 2)})
        refused = fm:update_property_point_mapdata(id, 'points', 5)
        a, a_id, a_name = fm:update_property_attribute(id, 'position', 5)
        i, i_id = fm:update_property_indices(id, 'text')
    )"),
              "");
    EXPECT_TRUE(lua.boolean("set"));
    EXPECT_FALSE(lua.boolean("refused"));
    float* stored = nullptr;
    ASSERT_TRUE(properties(id)->get_property("points", stored));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored[0], 1.0f);
    EXPECT_EQ(stored[1], 2.0f);
    EXPECT_FALSE(lua.boolean("a"));
    EXPECT_EQ(lua.string("a_id"), id);
    EXPECT_EQ(lua.string("a_name"), "position");
    EXPECT_FALSE(lua.boolean("i"));
    EXPECT_EQ(lua.string("i_id"), id);
}

TEST_F(FilterManagerBindings, ReleasedManagerIsCutOffInEveryState) {
    // A second state takes its own handle before the release, so the test can show that the
    // release reaches handles held in other states too.
    ScriptState other{open_base_script_bindings};
    ASSERT_EQ(other.run("fm = ae.FilterManager:get_instance()"), "");
    // Released from the fixture's state; the handles in both states are stale from here on.
    ASSERT_EQ(lua.run("ae.FilterManager:release_instance()"), "");

    ASSERT_EQ(lua.run("r = fm:create_filter('Tex2DFilter', 'x')"), "");
    // A stale self answers the call's last argument and logs the self error, the same as a nil
    // self.
    EXPECT_EQ(lua.string("r"), "x");
    EXPECT_TRUE(log.contains(self_error("create_filter")));
    ASSERT_EQ(other.run("r = fm:get_filter_id_by_name('x')"), "");
    EXPECT_EQ(other.string("r"), "x");
    EXPECT_TRUE(log.contains(self_error("get_filter_id_by_name")));

    // get_instance after the release makes a new manager. Its handle is a different userdata from
    // the stale fm and works, while fm still fails.
    ASSERT_EQ(other.run(R"(
        fresh = ae.FilterManager:get_instance()
        id = fresh:create_filter('Tex2DFilter', 'x', true)
        found = fresh:get_filter_id_by_name('x')
        distinct = not rawequal(fresh, fm)
        stale = select('#', fm:reset_pipeline())
    )"),
              "");
    // The fixture's pointer refers to the released manager; it is taken again so the checks below
    // see the new instance.
    manager = FilterManager::get_instance();
    EXPECT_FALSE(other.string("id").empty());
    EXPECT_EQ(other.string("found"), other.string("id"));
    EXPECT_NE(manager->get_filter_by_id(other.string("id")), nullptr);
    EXPECT_TRUE(other.boolean("distinct"));
    // The stale reset_pipeline call logged exactly one self error.
    EXPECT_EQ(log.matching(self_error("reset_pipeline")).size(), 1u);
}

// A case loaded as the platform loads it wires filters with the bindings; real frames through the
// pipeline show them.
class CaseFilters : public PipelineTest {
protected:
    // Width and height of both textures and of the loaded case.
    static constexpr int kSize = 32;
    // First white column of the edge image; columns 0–15 are black.
    static constexpr int kEdge = 16;

    void SetUp() override {
        PipelineTest::SetUp();
        // The platform makes the register of the effect filters before it runs scripts.
        EffectFilterRegisterHelper::get_instance();
        // The textures are created on the GL thread through on_gl.
        on_gl([&] {
            input = make_texture(kSize, kSize, edge_image());
            // The output starts as transparent black, so anything the test reads back was drawn by
            // a frame.
            output = make_texture(kSize, kSize, solid(kSize * kSize, 0, 0, 0, 0));
        });
        // Feeds input into the pipeline's source and renders into output; the scripts connect
        // filters between the two.
        make_source_and_output(input, output);
    }
    void TearDown() override {
        // The controller, and with it the case VM, is destroyed before the textures it may draw
        // with are released.
        ARApplicationController::destroy_instance();
        // Clears the resource manager's base path to empty, so the next test does not start from
        // the case folder.
        ResourceManager::get_instance()->set_base_path("");
        on_gl([&] {
            input->release();
            output->release();
        });
        PipelineTest::TearDown();
    }

    // Black left of column kEdge, white from it on.
    static std::vector<uint8_t> edge_image() {
        // RGBA bytes in row-major order: 32 × 32 × 4 = 4096 bytes, with each row the same.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint8_t v = x < kEdge ? 0 : 255;
                pixels.insert(pixels.end(), {v, v, v, 255});
            }
        }
        return pixels;
    }

    void load(const std::string& script) {
        // The first line registers the application 'filters', so the script that follows runs
        // inside a loaded application.
        dir.write_file("case/default.lua",
                       "ae.ARApplicationController:shared_instance():add_application_with_name('filters')\n" + script);
        bool destroyed = false;
        // The same entry point the platform uses, with the case sized to match the textures.
        ar_application_load_case(dir.path() + "/case", nullptr, kSize, kSize, &destroyed);
        // A failed load logs this text; without the check, later failures would only show as wrong
        // pixels.
        ASSERT_FALSE(log.contains("loading case failed"));
    }
    static bool run_in_case(const std::string& code) {
        // Runs in the case's VM, where fm and the filter ids kept by the loaded script are
        // globals. Answers whether the chunk ran without error, so an assert inside it turns into
        // false.
        return ARApplicationController::get_instance()->get_case_vm()->do_string(code);
    }

    static std::vector<int> edge_image_row() {
        // The red channel of any row of an unfiltered frame: 0 before kEdge and 255 from it on.
        std::vector<int> row;
        for (int x = 0; x < kSize; ++x) row.push_back(x < kEdge ? 0 : 255);
        return row;
    }

    // The input again as the edge image: a filter with its own geometry draws over it in place.
    void refill_input() {
        on_gl([&] {
            glBindTexture(GL_TEXTURE_2D, input->get_texture());
            // The whole texture is overwritten, undoing whatever an in-place filter drew in the
            // previous frame.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, edge_image().data());
        });
    }

    // Runs a frame from the edge image and returns the red channel of the middle output row.
    std::vector<int> frame_row(TextureObject* texture) {
        // Refilled first, so each frame starts from the same image.
        refill_input();
        // pts rises on every frame, so no two renders share a timestamp.
        manager->render(++pts);
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = read_texture(texture); });
        std::vector<int> row;
        // Row 16 is read; the red byte of pixel x sits at (16 × 32 + x) × 4, so x = 0 reads byte
        // 2048.
        for (int x = 0; x < kSize; ++x) row.push_back(pixels[(static_cast<size_t>(kSize / 2) * kSize + x) * 4]);
        return row;
    }

    LogCapture log;
    TempDir dir;
    TextureObject* input = nullptr;
    TextureObject* output = nullptr;
    long long pts = 0;
};

TEST_F(CaseFilters, BlurByClassNameThenSharpThenHalvedByAShaderFilter) {
    load(R"(
        fm = ae.FilterManager:get_instance()
        blur = fm:create_filter('GaussianBlurFilter', 'blur')
        fm:connect_filter_to_camera(blur)
        fm:connect_filter_to_output(blur)
    )");
    // As an application does once the content is loaded: the camera goes straight to the outputs
    // only when nothing feeds them, so here it feeds the blur alone.
    manager->connect_camera_with_targets();
    // The camera feeds only the blur. A second target would mean it also drew straight to the
    // outputs.
    EXPECT_EQ(manager->get_input_source()->get_targets().size(), 1u);
    const std::vector<int> blurred = frame_row(output);
    const int radius = GaussianBlurFilter::kDefaultRadius;
    // The expected column is 255 times the sum of the weights of the taps that land on white. At x
    // = kEdge - radius - 1 no tap reaches the edge, so 0 is expected. At x = kEdge + radius every
    // tap does, so 255 times all taps on both sides is expected. The range starts two columns
    // before and ends one after, so both flat sides are checked too.
    const std::vector<float> weights = gaussian_weights(radius, GaussianBlurFilter::kDefaultSigma);
    for (int x = kEdge - radius - 2; x <= kEdge + radius + 1; ++x) {
        float expected = 0;
        for (int d = -radius; d <= radius; ++d) {
            if (x + d >= kEdge) expected += 255.0f * weights[static_cast<size_t>(std::abs(d))];
        }
        EXPECT_NEAR(blurred[static_cast<size_t>(x)], expected, 2.0f) << "x " << x;
    }

    // The update is asserted inside the case. Afterwards every column must be exactly 0 or 255.
    ASSERT_TRUE(run_in_case("assert(fm:update_property_float(blur, 'sigma', 0.4))"));
    const std::vector<int> sharp = frame_row(output);
    for (int x = 0; x < kSize; ++x) EXPECT_EQ(sharp[static_cast<size_t>(x)], x < kEdge ? 0 : 255) << "x " << x;

    ASSERT_TRUE(run_in_case(R"(
        fm:reset_pipeline()
        gain = fm:create_filter_by_fragment_shader('Gain', 'gain',
            'precision mediump float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; ' ..
            'uniform float gain; void main() { vec4 c = texture2D(color_map, v_tex_coord); ' ..
            'gl_FragColor = vec4(c.rgb * gain, c.a); }')
        assert(fm:register_property_float(gain, 'gain', 1.0))
        assert(fm:connect_filter_to_camera(gain))
        assert(fm:connect_filter_to_output(gain))
    )"));
    // A gain of 1.0 passes the colour through, so the frame equals the sharp one.
    EXPECT_EQ(frame_row(output), sharp);
    ASSERT_TRUE(run_in_case("assert(fm:update_property_float(gain, 'gain', 0.5))"));
    const std::vector<int> halved = frame_row(output);
    // A gain of 0.5 halves white to 127.5; the tolerance of 1 allows the 8-bit rounding either
    // way.
    for (int x = 0; x < kSize; ++x) EXPECT_NEAR(halved[static_cast<size_t>(x)], x < kEdge ? 0 : 127.5, 1.0) << x;
}

TEST_F(CaseFilters, ScriptTriangleCoversExactlyItsPixels) {
    // The triangle has vertices (0,0), (1,0) and (0,1) in device coordinates, drawn with draw mode
    // 0 from the indices 0, 1, 2.
    load(R"(
        fm = ae.FilterManager:get_instance()
        tri = fm:create_filter_by_shader('Script', 'tri',
            'attribute vec2 position; void main() { gl_Position = vec4(position, 0.0, 1.0); }',
            'precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }')
        fm:connect_filter_to_camera(tri)
        fm:connect_filter_to_output(tri)
        local corners = {['0'] = ae.ARVec2(0, 0), ['1'] = ae.ARVec2(1, 0), ['2'] = ae.ARVec2(0, 1)}
        fm:update_property_attribute(tri, 'position', corners)
        fm:update_property_indices(tri, {['0'] = 0, ['1'] = 1, ['2'] = 2})
        fm:update_property_draw_mode(tri, 0)
    )");
    refill_input();
    manager->render(++pts);
    std::vector<uint8_t> pixels;
    // The filter draws over the input in place, so the result is read from input, not output.
    on_gl([&] { pixels = read_texture(input); });
    const std::vector<uint8_t> image = edge_image();
    const int half = kSize / 2;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres inside the triangle, in normalised device coordinates.
            const double nx = (x + 0.5) / half - 1;
            const double ny = (y + 0.5) / half - 1;
            const bool inside = nx > 0 && ny > 0 && nx + ny < 1;
            const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
            const std::vector<uint8_t> got(pixels.begin() + at, pixels.begin() + at + 4);
            const std::vector<uint8_t> want = inside ? std::vector<uint8_t>{0, 255, 0, 255}
                                                     : std::vector<uint8_t>(image.begin() + at, image.begin() + at + 4);
            EXPECT_EQ(got, want) << x << "," << y;
        }
    }
}


// A hostile case sets every bounded value through the bindings: each set is refused (false), and
// the frame rendered after it is the frame of the values that stood.
TEST_F(CaseFilters, HostileValuesAreRefusedAndTheFramesGoOn) {
    load(R"(
        fm = ae.FilterManager:get_instance()
        blur = fm:create_filter('GaussianBlurFilter', 'blur')
        stage = fm:create_filter('EngineFilter', 'globalEngineFilter', true)
        lut = fm:create_filter('LUTFilter', 'lut')
        track = fm:create_filter('TrackFilter', 'track')
        skin = fm:create_filter('SkinFilter', 'skin')
        makeup = fm:create_filter('BeautyMakeupFilter', 'makeup')
        assert(fm:connect_filter_to_camera(stage))
        assert(fm:connect_filters_by_id(stage, blur))
        assert(fm:connect_filters_by_id(blur, lut))
        assert(fm:connect_filter_to_output(lut))
    )");
    manager->connect_camera_with_targets();
    // Taken with the values that the case set; every refused set below must leave this frame
    // unchanged.
    const std::vector<int> reference = frame_row(output);
    // The blur must visibly change the row, or an unchanged frame would prove nothing.
    ASSERT_NE(reference, edge_image_row()) << "the blur shows";
    // Fourteen property updates answer false directly. The two creates answer an empty id when
    // refused, so their comparison with '' turns a refusal into false.
    const char* const hostile[] = {
        "fm:update_property_int(blur, 'radius', 46341)",
        "fm:update_property_int(blur, 'radius', -1)",
        "fm:update_property_float(blur, 'sigma', 103)",
        "fm:update_property_float(blur, 'sigma', 0/0)",
        "fm:update_property_float(blur, 'texel_scale', 0)",
        "fm:update_property_float(blur, 'texel_scale', 1/0)",
        "fm:update_property_vec2(stage, 'framebuffer_size', ae.ARVec2(3e9, 3e9))",
        "fm:update_property_vec2(stage, 'framebuffer_size', ae.ARVec2(0/0, 720))",
        "fm:update_property_vec2(track, 'screen_size', ae.ARVec2(1e10, 1e10))",
        "fm:update_property_float(lut, 'texture_width', 1e10)",
        "fm:update_property_float(lut, 'texture_height', 0/0)",
        "fm:update_property_float(skin, 'texture_width', -1/0)",
        "fm:update_property_int(makeup, 'lips/sequence_count', 2000000000)",
        "fm:update_property_int(makeup, 'cheeks/sequence_count', 2000000000)",
        "fm:create_filter_by_fragment_shader('Script', 'wide', 'void main() {}', 2000000000) ~= ''",
        "fm:create_filter_by_fragment_shader('Script', 'negative', 'void main() {}', -1) ~= ''",
    };
    for (const char* set : hostile) {
        SCOPED_TRACE(set);
        // The answer goes into a global, which the next chunk asserts is exactly false; nil or
        // true would fail it.
        ASSERT_TRUE(run_in_case(std::string("refused = ") + set));
        ASSERT_TRUE(run_in_case("assert(refused == false)"));
        // Each frame after a refused set matches the reference.
        EXPECT_EQ(frame_row(output), reference);
    }
    // Exactly 14 lines carry this text across all the sets.
    EXPECT_EQ(log.matching("refused, outside").size(), 14u);

    // A shape whose indices reach past its vertices, drawn in place over the input, is not drawn.
    ASSERT_TRUE(run_in_case(R"(
        fm:reset_pipeline()
        shape = fm:create_filter_by_shader('Script', 'shape',
            'attribute vec2 position; void main() { gl_Position = vec4(position, 0.0, 1.0); }',
            'precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }')
        assert(fm:connect_filter_to_camera(shape))
        assert(fm:connect_filter_to_output(shape))
        fm:update_property_attribute(shape, 'position', {['0'] = ae.ARVec2(-1, -1), ['1'] = ae.ARVec2(3, -1), ['2'] = ae.ARVec2(-1, 3)})
        fm:update_property_indices(shape, {['0'] = 0, ['1'] = 1, ['2'] = 60000})
    )"));
    refill_input();
    manager->render(++pts);
    std::vector<uint8_t> pixels;
    on_gl([&] { pixels = read_texture(input); });
    // The input still equals the edge image, so nothing of the shape was drawn.
    EXPECT_EQ(pixels, edge_image());
    // The log names both the index and the vertex count.
    EXPECT_TRUE(log.contains("index 60000 beyond the 3 vertices"));
}

}  // namespace
}  // namespace ae::test
