// Key-value maps built, read and printed by scripts through class `MapData` of module `ae`.
#include <gtest/gtest.h>

#include "app_script.h"

namespace ae::test {
namespace {

class MapDataBindings : public AppScriptTest {
protected:
    // print_all writes to standard output, not to the log.
    std::string printed(const std::string& code) {
        ::testing::internal::CaptureStdout();
        const bool ran = run(code);
        // Read before the result is checked, so the capture is ended even when the script failed.
        std::string text = ::testing::internal::GetCapturedStdout();
        return ran ? text : "script failed";
    }
};

// Each getter answers only for the kind stored: after put_string replaces k's int, get_int gives
// nil plus the key and get_string gives x, and a float is not read as an int.
TEST_F(MapDataBindings, PutsConvertAndGettersAnswerByKind) {
    ASSERT_TRUE(run(R"(
        m = ae.MapData()
        k1 = m:put_int("b", -2.9)
        s1, s2 = m:put_string("s", 5)
        m:put_float("f", 0.1)
        m:put_int("k", 1)
        m:put_string("k", "x")
        int_k, int_key = m:get_int("k")
        str_k = m:get_string("k")
        float_f = m:get_float("f")
        int_f = m:get_int("f")
        missing, missing_key = m:get_string("missing")
        v = m:get_vec3("missing")
        z = m:get_mat44("b")
        empty_key = m:put_int(nil, 3)
        size = m:get_size()
    )"));
    // put_int returns the key; the stored value is -2.9 truncated to -2, as the printed line
    // shows.
    EXPECT_EQ(global("k1"), "b");
    // put_string returns both key and value, with the number 5 taken as the value.
    EXPECT_EQ(global("s1") + "," + global("s2"), "s,5");
    EXPECT_EQ(global("int_k"), "nil");
    EXPECT_EQ(global("int_key"), "k");
    EXPECT_EQ(global("str_k"), "x");
    EXPECT_NE(global("float_f"), "nil");
    EXPECT_EQ(global("int_f"), "nil");
    // A missing string reads as empty text, along with its key.
    EXPECT_EQ(global("missing") + "|" + global("missing_key"), "|missing");
    // A missing vec3 and a mat44 read from an int entry both come back all zero.
    ASSERT_TRUE(run("r = v.x == 0 and v.y == 0 and v.z == 0 and z.w.w == 0 and z.x.x == 0"));
    EXPECT_EQ(global("r"), "true");
    // A nil key stores under the empty key, which counts toward the size.
    EXPECT_EQ(global("empty_key"), "");
    EXPECT_EQ(global("size"), "5");  // b, s, f, k and the empty key

    const std::string text = printed("m:print_all()");
    EXPECT_NE(text.find("b = -2 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("f = 0.100000 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("extra data: {\n}"), std::string::npos) << text;
}

// put_map_data stores a copy, so x is kept but a later put on m2 is not seen. get_map_data instead
// refers into the stored copy, so y put through it stays. Storing m under its own name copies it
// together with n. Vectors are copied too, so v.x stays 1 after vec.x = 9. The size 5 counts n,
// self, v, w and t.
TEST_F(MapDataBindings, NestedMapsAndVectorsRoundTripAsCopies) {
    ASSERT_TRUE(run(R"(
        m, m2 = ae.MapData(), ae.MapData()
        m2:put_int("x", 1)
        m:put_map_data("n", m2)
        m2:put_int("later", 1)
        copied_later = m:get_map_data("n"):get_int("later")
        m:get_map_data("n"):put_int("y", 2)
        nested_y = m:get_map_data("n"):get_int("y")
        m:put_map_data("self", m)
        self_has_n = m:get_map_data("self"):get_map_data("n") ~= nil
        local vec = ae.ARVec3(1, 2, 3)
        m:put_vec3("v", vec)
        vec.x = 9
        m:put_vec4("w", ae.ARVec4(1, 2, 3, 4))
        local mat = ae.ARMat44(ae.ARVec4(1, 0, 0, 0), ae.ARVec4(0, 1, 0, 0), ae.ARVec4(0, 0, 1, 0), ae.ARVec4(5, 6, 7, 1))
        m:put_mat44("t", mat)
        v = m:get_vec3("v")
        w = m:get_vec4("w")
        t = m:get_mat44("t")
        r = string.format("%g %g %g %g", v.x, w.w, t.w.x, m:get_size())
    )"));
    EXPECT_EQ(global("copied_later"), "nil");
    EXPECT_NE(global("nested_y"), "nil");
    EXPECT_EQ(global("self_has_n"), "true");
    EXPECT_EQ(global("r"), "1 4 5 5");
}

// A reference from get_map_data dies with its entry: replacing n with an int frees it, and
// deleting m frees other. Each use afterwards logs an invalid self, two in all, while o works
// until the delete.
TEST_F(MapDataBindings, NestedMapReferencesAreCutOffWhenTheirEntryGoes) {
    LogCapture log;
    ASSERT_TRUE(run(R"(
        m = ae.MapData()
        m:put_map_data("n", ae.MapData())
        m:put_map_data("other", ae.MapData())
        n = m:get_map_data("n")
        o = m:get_map_data("other")
        m:put_int("n", 1)            -- frees the nested map that `n` referred to
        after_replace = type(n:get_size())
        still_valid = o:get_size()
        m:delete()
        after_delete = type(o:get_size())
    )"));
    // The self error hands back the call's last argument, here the reference itself.
    EXPECT_EQ(global("after_replace"), "userdata");
    EXPECT_EQ(global("still_valid"), "0");
    EXPECT_EQ(global("after_delete"), "userdata");
    EXPECT_EQ(log.matching("invalid 'self' in function 'get_size'").size(), 2u);
}

TEST_F(MapDataBindings, MisuseIsLoggedAndAnsweredWithoutResults) {
    struct Case {
        const char* code;
        const char* logged;
        const char* result;
    };
    // A nil self hands back the last argument, so put_string gives v; new_local with a number is
    // reported under new, and a boolean is refused where put_int wants a number.
    const Case cases[] = {
        {"r = m:put_vec3('k', nil)", "'put_vec3'.'|argument type:value|argument #3|\n", "nil"},
        {"r = ae.MapData.get_size(nil)", "invalid 'self' in function 'get_size''", "nil"},
        {"r = ae.MapData.put_string(nil, 'k', 'v')", "invalid 'self' in function 'put_string''", "v"},
        {"r = ae.MapData:new_local(1)", "'new'.'|argument type:[no object]|argument #2|", "nil"},
        {"r = m:put_int('k', true)", "'put_int'.'|argument type:number|argument #3|", "nil"},
    };
    // One map is shared by all cases; the size check after the loop shows that none of the misuse
    // calls stored anything.
    ASSERT_TRUE(run("m = ae.MapData()"));
    for (const Case& c : cases) {
        // One capture per case, so each log check sees only that case's output.
        LogCapture log;
        ASSERT_TRUE(run(c.code)) << c.code;
        EXPECT_TRUE(log.contains(c.logged)) << c.code;
        EXPECT_EQ(global("r"), c.result) << c.code;
    }
    ASSERT_TRUE(run("r = m:get_size()"));
    EXPECT_EQ(global("r"), "0");
}

TEST_F(MapDataBindings, ScriptMapsReachThePlatformThroughTheHandler) {
    ASSERT_TRUE(run(R"(
        local h = ae.LuaHandler()
        local m = ae.MapData()
        m:put_string("event", "hello")
        m:put_int("n", 7)
        h:send_message_tosdk(m)
    )"));
    // Exactly one message of this type reaches the port, and it carries both entries.
    const auto sent = port.of_type(1901);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data.get_string("event"), "hello");
    // get_int gives a pointer, which is null when the key holds no int.
    ASSERT_NE(sent[0].data.get_int("n"), nullptr);
    EXPECT_EQ(*sent[0].data.get_int("n"), 7);
}

}  // namespace
}  // namespace ae::test
