// Every variant of the built-in mesh-side programs, made through the database: it links, reads
// only uniforms and samplers the layer or the database feed, and draws something.
#include <functional>

#include "mesh_program_fixture.h"

namespace ae::test::mesh_programs {
namespace {

// One define group and the defines it can take, one per variant.
struct Group {
    const char* name;
    std::vector<const char*> defines;
};

struct ProgramGroups {
    const char* name;
    std::vector<Group> groups;
};

// The variant counts are 4, 4, 32, 2, 2 and 2, 46 in all, which the draw test checks.
const std::vector<ProgramGroups> k_mesh_programs = {
    {"shadow_simple", {{"NYXA_SHADOW_MAPPING", {"NYXA_DISABLED", "NYXA_ENABLED"}}, {"NYXA_MESH_TYPE", {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}}}},
    {"warp", {{"NYXA_MESH_TYPE", {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}}, {"NYXA_USE_MORPH", {"NYXA_DISABLED", "NYXA_ENABLED"}}}},
    {"mesh",
     {{"NYXA_MESH_TYPE", {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}},
      {"NYXA_USE_MORPH", {"NYXA_DISABLED", "NYXA_ENABLED"}},
      {"NYXA_MESH_LIGHTING", {"NYXA_LIGHTING_NONE", "NYXA_LIGHTING_PBR"}},
      {"NYXA_SHADOW_MAPPING", {"NYXA_DISABLED", "NYXA_ENABLED"}},
      {"NYXA_NORMAL_MAPPING", {"NYXA_DISABLED", "NYXA_ENABLED"}}}},
    {"outline", {{"NYXA_MESH_TYPE", {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}}}},
    {"mojo_rgba", {{"NYXA_MESH_TYPE", {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}}}},
    {"occlusion", {{"NYXA_MESH_TYPE", {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}}}},
};

// Every combination of the groups' defines.
std::vector<std::map<std::string, std::string>> variants_of(const ProgramGroups& program) {
    // Starts with one empty variant, so the first group has something to extend; a program with no
    // groups yields that single empty variant.
    std::vector<std::map<std::string, std::string>> variants = {{}};
    for (const Group& group : program.groups) {
        std::vector<std::map<std::string, std::string>> longer;
        for (const auto& variant : variants) {
            for (const char* define : group.defines) {
                auto next = variant;
                next[group.name] = define;
                longer.push_back(next);
            }
        }
        // Each group multiplies the count by its number of defines: "mesh" goes 1, 2, 4, 8, 16,
        // 32.
        variants = longer;
    }
    return variants;
}

std::string describe(const std::string& program, const std::map<std::string, std::string>& choices) {
    std::string text = program;
    // The map is ordered, so the text is stable, e.g. "outline NYXA_MESH_TYPE=NYXA_MESH_SKIN".
    for (const auto& choice : choices) text += " " + choice.first + "=" + choice.second;
    return text;
}

class MeshProgramVariantTest : public MeshProgramTest {};

TEST_F(MeshProgramVariantTest, EveryVariantLinksReadsOnlyRegisteredNamesAndDraws) {
    const gfx::TextureHandle white = solid_texture(255, 255, 255, 255);
    const gfx::TextureHandle flat_normal = solid_texture(128, 128, 255, 255);
    const gfx::TextureHandle white_cube = solid_cube(255, 255, 255, 255);
    const gfx::TextureHandle map = shadow_map();
    const char* const k_planar[] = {"s_texColor", "s_occlusion", "s_texEmissive", "s_metallicRoughness",
                                    "s_dfgLut",   "s_texSheen",  "s_texSubsurface", "s_cameraBackground"};
    int drawn = 0;
    for (const ProgramGroups& entry : k_mesh_programs) {
        for (const auto& choices : variants_of(entry)) {
            SCOPED_TRACE(describe(entry.name, choices));
            const gfx::ProgramHandle handle = program(entry.name, choices);
            ASSERT_TRUE(gfx::is_valid(handle));
            MeshDraw draw;
            draw.program = entry.name;
            draw.choices = choices;
            // count comes first, so programs without this group don't make at() throw.
            const bool skinned = choices.count("NYXA_MESH_TYPE") && choices.at("NYXA_MESH_TYPE") == "NYXA_MESH_SKIN";
            const std::vector<uint8_t> pixels = draw_and_read({draw}, [&] {
                // Before the textures: a touch takes the draw state set so far with it.
                gfx::touch(k_shadow_view);
                default_uniforms();
                // Every texture flag is on, so variants that sample textures take those paths.
                uniform("u_tex_used", std::vector<float>(12, 1.0f));
                uniform("u_silhouette_color", {0, 1, 0, 1});
                uniform("u_mojo_fator", {0, 2, 0.5f, 0});
                // Skinned variants read 4 bones per vertex; bones(4) uploads 4 identity bones, and
                // the square weights only bone 0.
                uniform("u_bones_per_vertex", {skinned ? 4.0f : 1.0f, 0, 0, 0});
                bones(4);
                lights({1.0f}, 1);
                // Every planar sampler gets white, the normal sampler a flat normal, and the cube
                // and shadow samplers their own textures.
                for (const char* sampler : k_planar) bind(sampler, white);
                bind("s_texNormal", flat_normal);
                bind("s_cubeIrradiance", white_cube);
                bind("s_cubeRadiance", white_cube);
                bind("s_shadowMap", map);
            });
            std::vector<std::string> faults;
            GLenum error = GL_NO_ERROR;
            on_gl([&] {
                // The error is read after the frame that drew the variant, together with its
                // interface check on the render thread.
                error = glGetError();
                faults = interface_faults(handle);
            });
            EXPECT_EQ(error, GLenum(GL_NO_ERROR));
            EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
            // Any colour but the clear magenta at the centre shows the square was drawn.
            EXPECT_FALSE(is_magenta(pixel_at(pixels, 32, 32))) << "the centre kept the clear colour";
            ++drawn;
        }
    }
    EXPECT_EQ(drawn, 46);
}

TEST_F(MeshProgramVariantTest, MorphFeedbackProgramLinksAndReadsOnlyItsWeights) {
    const gfx::ProgramHandle handle = program("morph_targets_feedback");
    ASSERT_TRUE(gfx::is_valid(handle));
    // The interface check needs the frame that made the program to have run.
    frame();
    std::vector<std::string> faults;
    on_gl([&] { faults = interface_faults(handle); });
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// The check itself finds what it is there to find.
TEST_F(MeshProgramVariantTest, InterfaceCheckNamesUnregisteredLongAndMistypedUniformsAndSharedStages) {
    // Four faults are built in: a 14-element u_lightDir, u_base_color declared as mat4, the
    // unregistered u_not_in_the_tables, and the samplers expected to share stage 0.
    gfx::ProgramHandle handle = make_program(R"(#version 300 es
precision highp float;
uniform vec4 u_lightDir[14];
uniform mat4 u_base_color;
uniform vec4 u_not_in_the_tables;
uniform sampler2D s_texColor;
uniform sampler2D s_input;
out vec4 o_color;
void main() {
    o_color = u_lightDir[int(u_not_in_the_tables.x)] + u_base_color[0] + texture(s_texColor, vec2(0.0))
              + texture(s_input, vec2(0.0));
}
)");
    frame();
    std::vector<std::string> faults;
    on_gl([&] { faults = interface_faults(handle); });
    const std::string all = ::testing::PrintToString(faults);
    // Exactly four, so the check also reports nothing beyond the planted faults.
    EXPECT_EQ(faults.size(), 4u) << all;
    for (const char* expected : {"u_lightDir has 14 elements where 12", "u_base_color is declared with GL type",
                                 "u_not_in_the_tables is not registered", "share stage 0"}) {
        // Each fault is found as a substring of the printed list, so its wording may carry more
        // detail.
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in " << all;
    }
}

}  // namespace
}  // namespace ae::test::mesh_programs
