/*
 * Tests filter creation and lookup in FilterManager. Ids take the form type.name.address, where
 * the address is the filter pointer in decimal. A case filter replaces any earlier case filter of
 * its name and is announced on the platform port, while a global filter is found again by reuse.
 * The tests also cover failure logs, and how a shader argument is read as a file name under the
 * resource base path or as source text. The last test covers the effect filter register object and
 * the helper singleton that installs itself as that object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/filter_framework/copy_shaders.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "pipeline_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::Filter;
using ae::FilterManager;
using ae::test::LogCapture;
using ae::test::PipelineTest;

// The pointer in decimal, matching the last part of a filter id.
std::string address_of(const Filter* filter) {
    return std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(filter)));
}

using FilterRegistryTest = PipelineTest;

TEST_F(FilterRegistryTest, CaseFilterIsAnnouncedAndReplacesTheCaseFilterOfItsName) {
    const std::string first = manager->create_filter("Tex2DFilter", "a", false);
    Filter* filter = manager->get_filter_by_id(first);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(first, "Tex2DFilter.a." + address_of(filter));
    EXPECT_EQ(filter->get_filter_type(), "Tex2DFilter");
    EXPECT_EQ(filter->get_filter_name(), "a");

    // Creating a case filter sends two messages: a script-to-platform announcement, then a
    // statistics event.
    ASSERT_EQ(port.types(), (std::vector<int>{ae::AR_MSG_SCRIPT_TO_PLATFORM, ae::AR_MSG_EVENT}));
    const ae::MapData& created = port.sent[0].data;
    EXPECT_EQ(created.get_size(), 2);
    EXPECT_EQ(created.get_string("event_name"), "case_filter_created");
    EXPECT_EQ(created.get_string("filter_name"), "a");
    const ae::MapData& statistics = port.sent[1].data;
    EXPECT_EQ(statistics.get_size(), 3);
    EXPECT_EQ(statistics.get_string("action_id"), "filter_statistics");
    EXPECT_EQ(statistics.get_string("type"), "event_filter_switch");
    // Creation reports "000000" as its filter_action_id.
    EXPECT_EQ(statistics.get_string("filter_action_id"), "000000");

    // Another class under the same name replaces it too: case filters are known by name.
    const std::string second = manager->create_filter("Tex2DFilter", "a", false);
    // Same type and name: the new filter gets a new id and the first id no longer resolves. A
    // different type under the same case name replaces it too.
    EXPECT_NE(second, first);
    EXPECT_EQ(manager->get_filter_by_id(first), nullptr);
    ASSERT_NE(manager->get_filter_by_id(second), nullptr);
    const std::string third = manager->create_filter_by_fragment_shader("Plain", "a", "void main() {}", 1, false);
    EXPECT_EQ(manager->get_filter_by_id(second), nullptr);
    EXPECT_NE(manager->get_filter_by_id(third), nullptr);
}

TEST_F(FilterRegistryTest, ReuseFindsTheGlobalFilterAndLeavesCaseFiltersOfItsNameAlone) {
    const std::string reused = manager->create_filter("Tex2DFilter", "a", true);
    // With reuse true, the second call returns the first filter's id and neither call sends a port
    // message.
    EXPECT_EQ(manager->create_filter("Tex2DFilter", "a", true), reused);
    EXPECT_TRUE(port.sent.empty());

    // A case filter of the same name sits beside the global one; the boolean in the name lookups
    // picks which one is found.
    const std::string local = manager->create_filter("Tex2DFilter", "a", false);
    EXPECT_NE(local, reused);
    EXPECT_NE(manager->get_filter_by_id(reused), nullptr);
    EXPECT_NE(manager->get_filter_by_id(local), nullptr);
    EXPECT_EQ(manager->get_filter_id_by_name("a", true), reused);
    EXPECT_EQ(manager->get_filter_id_by_name("a", false), local);
    EXPECT_EQ(manager->get_filter_id_by_type_and_name("Tex2DFilter", "a", true), reused);

    // The shader roads make a new global filter on every call.
    const std::string shader_a = manager->create_filter_by_fragment_shader("S", "s", "void main() {}", 1, true);
    // With reuse true, the same type and name still give two distinct live filters on the shader
    // roads.
    const std::string shader_b = manager->create_filter_by_fragment_shader("S", "s", "void main() {}", 1, true);
    EXPECT_NE(shader_a, shader_b);
    EXPECT_NE(manager->get_filter_by_id(shader_a), nullptr);
    EXPECT_NE(manager->get_filter_by_id(shader_b), nullptr);
}

TEST_F(FilterRegistryTest, FailuresGiveAnEmptyIdAndSayWhy) {
    ae::test::enable_all_log_levels();
    struct Case {
        std::string type;
        std::string name;
        std::string log;
    };
    // Each case logs exactly one matching line, whose text starts with "(filter_manager_extra:".
    const Case cases[] = {
        {"NoSuchFilter", "a", ":) Create Filter Failed : no such filter registered !\n\n"},
        {"", "a", ":) Create filter Failed : Empty filter_type or filter_name !\n\n"},
        {"Tex2DFilter", "", ":) Create filter Failed : Empty filter_type or filter_name !\n\n"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(manager->create_filter(c.type, c.name, false), "") << c.type << "/" << c.name;
        const std::vector<ae::test::LogLine> lines = log.matching(c.log);
        ASSERT_EQ(lines.size(), 1u) << c.log;
        EXPECT_EQ(lines[0].text.rfind("(filter_manager_extra:", 0), 0u) << lines[0].text;
    }
    LogCapture log;
    // The internal-filter and shader roads refuse an empty type or name the same way, logging two
    // lines between them and sending nothing on the port.
    EXPECT_EQ(manager->create_filter_by_internal_filter("", "a", "v", "f", false), "");
    EXPECT_EQ(manager->create_filter_by_shader("T", "", "v", "f", false), "");
    EXPECT_EQ(log.matching("Empty filter_type or filter_name").size(), 2u);
    EXPECT_TRUE(port.sent.empty());

    // A name with "." still makes a filter, but its id cannot be resolved.
    const std::string dotted = manager->create_filter("Tex2DFilter", "a.b", false);
    // "a.b" gives an id with an extra dot. Creation succeeds, but get_filter_by_id rejects that id
    // and logs it.
    ASSERT_FALSE(dotted.empty());
    log.clear();
    EXPECT_EQ(manager->get_filter_by_id(dotted), nullptr);
    EXPECT_TRUE(log.contains("[get_filter_by_id] : Incorrect input filter_id: " + dotted + " !\n"));
    // A well-formed id whose address matches no filter returns nullptr.
    EXPECT_EQ(manager->get_filter_by_id("Tex2DFilter.a.12345"), nullptr);
    log.clear();
    EXPECT_EQ(manager->get_filter_id_by_name("nobody", false), "");
    EXPECT_TRUE(log.contains("[get_filter_id_by_name] : filter Named <nobody> is not found !\n"));
}

TEST_F(FilterRegistryTest, CaseSplitFiltersAreAnnouncedWithoutStatistics) {
    // The name caseSplitFilter makes creation send the announcement without the statistics event.
    ASSERT_FALSE(manager->create_filter("Tex2DFilter", "caseSplitFilter", false).empty());
    EXPECT_EQ(port.types(), (std::vector<int>{ae::AR_MSG_SCRIPT_TO_PLATFORM}));
}

TEST_F(FilterRegistryTest, ShaderArgumentIsACaseFileOrTheShaderItself) {
    ae::test::TempDir folder;
    const std::string red = ae::test::fragment_shader("gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);");
    // The file is written under res/shader/ in a temporary folder made the base path, so the
    // argument "red.frag" resolves to it.
    folder.write_file("res/shader/red.frag", red);
    ae::ResourceManager::get_instance()->set_base_path(folder.path());

    const std::string from_file = manager->create_filter_by_fragment_shader("Red", "file", "red.frag", 1, false);
    const std::string from_text = manager->create_filter_by_fragment_shader(
        "Green", "text", ae::test::fragment_shader("gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);"), 1, false);
    // The pair road takes the copy vertex shader as text and the fragment shader as a file name.
    const std::string pair = manager->create_filter_by_shader("Pair", "pair", ae::copy_vertex_shader(), "red.frag", false);
    for (const std::string& id : {from_file, from_text, pair}) ASSERT_NE(manager->get_filter_by_id(id), nullptr) << id;

    struct Expect {
        std::string id;
        std::vector<uint8_t> pixel;
    };
    for (const Expect& e :
         {Expect{from_file, {255, 0, 0, 255}}, Expect{from_text, {0, 255, 0, 255}}, Expect{pair, {255, 0, 0, 255}}}) {
        Filter* filter = manager->get_filter_by_id(e.id);
        ae::test::CaptureTarget sink;
        // Each filter runs once on a 2×2 input on the GL thread, and the sink is removed before
        // the input is released. The first pixel shows whether the file (red) or the text (green)
        // was used.
        on_gl([&] {
            ae::TextureObject* input = ae::test::make_texture(2, 2, ae::test::position_image(2, 2));
            filter->add_target(&sink);
            filter->set_input_texture_object(input, ae::ROTATION_NONE, 0);
            filter->update(1);
            filter->remove_target(&sink);
            input->release(true);
        });
        ASSERT_EQ(sink.updates, 1) << e.id;
        EXPECT_EQ(std::vector<uint8_t>(sink.pixels.begin(), sink.pixels.begin() + 4), e.pixel) << e.id;
    }
}

// Counts register notifications and records each class name the manager asks for.
struct CountingRegister : ae::onEffectFilterRegisterCallback {
    void notify_effect_filter_register() override { ++notified; }
    void notify_filter_register_by_classname(const std::string& name, const std::string&, const std::string&) override {
        asked.push_back(name);
    }
    int notified = 0;
    std::vector<std::string> asked;
};

TEST_F(FilterRegistryTest, RegisterObjectInstalledAfterTheBuiltInClassesIsStillAsked) {
    // The register object is installed after the built-in classes; installing it notifies it once,
    // and a second register_filter_class call does not notify again.
    FilterManager::register_filter_class();
    CountingRegister late;
    FilterManager::set_effect_filter_register(&late);
    EXPECT_EQ(late.notified, 1);
    FilterManager::register_filter_class();
    EXPECT_EQ(late.notified, 1);

    // The shader road asks the register object for the class before it looks for it.
    EXPECT_EQ(manager->create_filter_by_internal_filter("MeshFilter", "m", "v", "f", false), "");
    // The internal-filter road asked the register object for "MeshFilter", and the creation above
    // still returned an empty id.
    EXPECT_EQ(late.asked, (std::vector<std::string>{"MeshFilter"}));
    // Cleared before late goes out of scope at the end of the test.
    FilterManager::set_effect_filter_register(nullptr);

    // get_instance makes the helper the current register object, and destroy_instance leaves none
    // set.
    ae::EffectFilterRegisterHelper* helper = ae::EffectFilterRegisterHelper::get_instance();
    EXPECT_EQ(FilterManager::get_effect_filter_register(), helper);
    ae::EffectFilterRegisterHelper::destroy_instance();
    EXPECT_EQ(FilterManager::get_effect_filter_register(), nullptr);
}

}  // namespace
