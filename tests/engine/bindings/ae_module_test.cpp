// The module as a whole: its constants, and its entry through Lua's module naming.
#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/script_bindings.h"
#include "engine/bindings/script_state.h"

// Lua's module loaders turn the name ae.core into this entry point by replacing the dot with an
// underscore; the test calls it directly as the state's opener.
int luaopen_ae_core(lua_State* state);

namespace ae::test {
namespace {

TEST(AeModule, ConstantsCarryThePipelineCodes) {
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"SOURCE_TYPE_TEXTURE", 0}, {"SOURCE_TYPE_CAMERA", 1},
        {"NO_ROTATION", 0},     {"ROTATE_LEFT", 1},
        {"ROTATE_RIGHT", 2},    {"FLIP_VERTICAL", 3},
        {"FLIP_HORIZONTAL", 4}, {"ROTATE_RIGHT_FLIP_VERTICAL", 5},
        {"ROTATE_RIGHT_FLIP_HORIZONTAL", 6}, {"ROTATE_180", 7},
    };
    ScriptState lua{open_base_script_bindings};
    for (const Case& c : cases) {
        // run returns an empty text on success and the error text otherwise, so a failure shows
        // its message.
        ASSERT_EQ(lua.run(std::string("r = ae.") + c.name), "") << c.name;
        EXPECT_EQ(lua.number("r"), c.value) << c.name;
    }
}

TEST(AeModule, OpensThroughLuaModuleNaming) {
    ScriptState lua{luaopen_ae_core};
    // Opening through this entry must still register the ae table with its vector types.
    ASSERT_EQ(lua.run("r = ae.ARVec2(1, 2):to_string()"), "");
    EXPECT_EQ(lua.string("r"), "1.000000,2.000000");
}

}  // namespace
}  // namespace ae::test
