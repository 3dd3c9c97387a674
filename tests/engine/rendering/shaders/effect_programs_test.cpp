// Every variant of the effect programs of the built-in database links, reads only what the
// database registers and every name its passes feed, and draws over a magenta target with all of
// its textures white.
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "effect_program_fixture.h"

namespace ae::test::effect_programs {
namespace {

// The GL type that names_read reports for a sampler of external textures. The draw binds
// white_external to every active uniform of this type.
constexpr GLenum k_sampler_external = 0x8D66;

// The effect programs, the group whose choice tells their variants apart (none: one variant),
// and every attribute, uniform and sampler their passes feed, all of which the variant with the
// group enabled reads (the other variant reads some of them).
struct EffectProgram {
    const char* name;
    // The define whose NYXA_DISABLED and NYXA_ENABLED choices build two variants. Null builds the
    // program once, with no defines.
    const char* switch_group;
    // Space-separated names that words turns into a set. The enabled variant, or the only one,
    // must read exactly this set. The disabled variant must read a subset of it.
    const char* reads;
};

// Twenty-one programs, five of them with a switch group, which gives the 26 variants counted at
// the end.
const EffectProgram k_effect_programs[] = {
    {"flow_water", "NYXA_REFRACT",
     "a_position a_texcoord0 a_normal a_tangent u_cameraPosition u_lightDir u_river_color u_river_period s_texNormal "
     "s_flowMap s_cubeskybox s_realTimeColorTexture"},
    {"seg_portrait", nullptr,
     "a_position u_cameraSize u_maskRotate u_global_material s_cubeskybox s_segmentMask s_cameraBackground"},
    {"skybox", nullptr, "a_position u_global_material s_cubeskybox"},
    {"video", "NYXA_OES_TEXTURE", "a_position a_texcoord0 s_texColor"},
    {"seg_skybox", "NYXA_SEGMENT_FILTER",
     "a_position u_cameraSize u_maskRotate u_global_material s_cubeskybox s_segmentMask s_cameraBackground s_filterMap"},
    {"threshold", nullptr, "a_position a_texcoord0 u_threshold u_depth_compare s_tex s_depth s_depth_refer"},
    {"off_sceen_guidance", nullptr, "a_position a_texcoord0"},
    {"downsample", nullptr, "a_position a_texcoord0 u_pixelSize s_tex"},
    {"draw_lines", nullptr, "a_position a_color0"},
    {"full_screen", nullptr, "a_position a_texcoord0 s_input"},
    {"bloom_combine", nullptr, "a_position a_texcoord0 s_light"},
    {"camera", nullptr, "a_position a_texcoord0 s_cameraImageY s_cameraImageCbCr"},
    {"seg_plane", nullptr,
     "a_position a_texcoord0 u_maskRotate u_global_material s_texColor s_segmentMask s_cameraBackground"},
    {"navi_mesh", nullptr, "a_position a_texcoord0 u_navi_fade u_time s_texColor"},
    {"upsample", nullptr, "a_position a_texcoord0 u_pixelSize u_intensity s_tex"},
    {"imgui", nullptr, "a_position a_texcoord0 a_color0 u_projmtx s_texfont"},
    {"particle", nullptr,
     "a_position a_texcoord0 a_color0 a_tangent a_bitangent u_billboardImuType u_cameraUp u_modelCameraPosition s_texColor"},
    {"plane", nullptr, "a_position a_texcoord0 s_texColor"},
    {"webview", nullptr, "a_position a_texcoord0 s_texColor"},
    {"vertex_anim_water", "NYXA_REFRACT",
     "a_texcoord0 u_vertex_anim_config u_cameraPosition u_lightDir s_vertexPos s_vertexNormal s_cubeskybox "
     "s_realTimeColorTexture s_realTimeDepthTexture"},
    {"seg_video", "NYXA_OES_TEXTURE",
     "a_position a_texcoord0 u_maskRotate cameraFront deviceOrientation hairBlendAlpha hairBlendType hairTop hairTopPos "
     "hairBottom hairBottomPos hairThreshold s_texColor s_segmentMask s_cameraBackground"},
};

// Splits on whitespace into a sorted set, so repeated names collapse, and an empty string gives an
// empty set.
std::set<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    return {std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
}

class EffectProgramsTest : public EffectProgramTest {
protected:
    // A white texture of each kind the programs sample.
    void make_white_textures() {
        // Built once, before the loop, and bound to every variant: a 1x1 2D texture, a cube with
        // 2x2 faces and a 2x2 external texture, all white.
        white_2d = solid_texture(255, 255, 255, 255);
        white_cube = cube({{{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
                            {255, 255, 255, 255}, {255, 255, 255, 255}}});
        white_external = external(2, 2, rgba_fill(4, {255, 255, 255, 255}));
    }
    // The attributes and uniforms the linked program reads, but those the layer fills itself,
    // with their GL types.
    std::map<std::string, GLenum> names_read(gfx::ProgramHandle handle) {
        std::map<std::string, GLenum> names;
        on_gl([&] {
            // Runs on the render thread inside on_gl, because the GL program name and the queries
            // on it need the GL context.
            const GLuint id = GLuint(gfx::get_internal(handle));
            for (GLenum kind : {GLenum(GL_ACTIVE_ATTRIBUTES), GLenum(GL_ACTIVE_UNIFORMS)}) {
                GLint count = 0;
                glGetProgramiv(id, kind, &count);
                for (GLint i = 0; i < count; ++i) {
                    // Names longer than the buffer come back cut short by GL, so they would not
                    // match the expected list.
                    char name[128];
                    GLint size = 0;
                    GLenum type = 0;
                    if (kind == GL_ACTIVE_ATTRIBUTES) {
                        glGetActiveAttrib(id, GLuint(i), sizeof(name), nullptr, &size, &type, name);
                    } else {
                        glGetActiveUniform(id, GLuint(i), sizeof(name), nullptr, &size, &type, name);
                    }
                    std::string base(name);
                    // Arrays are reported with a subscript, for example "u_skinMatRow1[0]". find
                    // returns npos when there is none, so min keeps the whole name, and a
                    // subscripted name is cut at its '['.
                    base.resize(std::min(base.size(), base.find('[')));
                    // Names the layer fills itself are dropped, so the set can be compared with
                    // the names the passes feed. If two entries share a base name, the later type
                    // overwrites the earlier.
                    if (!filled_by_layer(base)) names[base] = type;
                }
            }
        });
        return names;
    }

    // Shared by every variant in the test, never recreated per program.
    gfx::TextureHandle white_2d;
    gfx::TextureHandle white_cube;
    gfx::TextureHandle white_external;
};

TEST_F(EffectProgramsTest, EveryVariantLinksReadsTheNamesItsPassesFeedAndDraws) {
    make_white_textures();
    // The baked water's positions: the screen triangle's corners, one texel a vertex.
    const std::vector<float> corners = {-1, 0, 0, 1, 1, 0, 0, 1, 1, 2, 0, 1};
    // The float bytes are uploaded unchanged as a 3x1 RGBA32F texture of 48 bytes.
    const gfx::TextureHandle water_positions =
        texture(3, 1, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(corners.data()),
                                           reinterpret_cast<const uint8_t*>(corners.data() + corners.size())),
                gfx::TextureFormat::RGBA32F);
    std::vector<FullVertex> water_triangle = screen_triangle();
    for (size_t i = 0; i < water_triangle.size(); ++i) {
        // u takes the values 1/6, 1/2 and 5/6, the centres of the three texels, so vertex i
        // samples texel i. v 0.5 is the centre of the single row.
        water_triangle[i].texcoord[0] = (float(i) + 0.5f) / 3.0f;
        water_triangle[i].texcoord[1] = 0.5f;
    }
    const gfx::VertexBufferHandle water_vertices = vertices(water_triangle);
    // Particles: the corner offset (a_tangent) is 0, so the triangle is drawn where it stands.
    const gfx::VertexBufferHandle particle_vertices = vertices(screen_triangle({0, 0, 0, 0}));

    // What a program needs beyond white textures to cover the centre.
    const std::map<std::string, std::function<void()>> extras = {
        {"imgui", [&] { uniform("u_projmtx", {std::begin(k_full_screen_projection), std::end(k_full_screen_projection)}); }},
        {"upsample", [&] { uniform("u_intensity", {1, 0, 0, 0}); }},
        {"seg_portrait", [&] { uniform("u_cameraSize", {k_size, k_size, 0, 0}); }},
        {"seg_skybox", [&] { uniform("u_cameraSize", {k_size, k_size, 0, 0}); }},
        {"flow_water", [&] {
             uniform("u_river_color", {0.3f, 0.4f, 0.45f, 1});
             uniform("u_cameraPosition", {0.5f, 0.5f, 2, 1});
         }},
        {"vertex_anim_water", [&] {
             // Replaces the white texture bound to s_vertexPos with the baked corners, because the
             // extras run after the white binds in the setup below.
             bind("s_vertexPos", water_positions);
             uniform("u_vertex_anim_config", {1, 1, 0, 0});
             uniform("u_cameraPosition", {0.5f, 0.5f, 2, 1});
         }},
    };
    // Programs listed here draw these buffers. All others get the empty handle, which makes draw
    // fall back to the screen triangle.
    const std::map<std::string, gfx::VertexBufferHandle> geometry = {{"vertex_anim_water", water_vertices},
                                                                      {"particle", particle_vertices}};

    int variants = 0;
    for (const EffectProgram& effect : k_effect_programs) {
        // Two choices when there is a switch group, otherwise one null choice that adds no define.
        const std::vector<const char*> choices =
            effect.switch_group ? std::vector<const char*>{"NYXA_DISABLED", "NYXA_ENABLED"} : std::vector<const char*>{nullptr};
        for (const char* choice : choices) {
            SCOPED_TRACE(std::string(effect.name) + (choice ? std::string(" ") + choice : ""));
            ++variants;
            std::map<std::string, std::string> defines;
            // The group is defined only for a real choice, so programs without a group get an
            // empty define map.
            if (choice) defines[effect.switch_group] = choice;
            const gfx::ProgramHandle handle = program(effect.name, defines);
            ASSERT_TRUE(gfx::is_valid(handle));
            frame();
            GLenum error = GL_NO_ERROR;
            // The error is fetched on the render thread into a local, then checked on the test
            // thread.
            on_gl([&] { error = glGetError(); });
            EXPECT_EQ(error, GLenum(GL_NO_ERROR));
            on_gl([&] { EXPECT_NE(gfx::get_internal(handle), 0u) << "not linked"; });
            // Any interface fault is reported with the list printed, rather than as a bare flag.
            on_gl([&] { EXPECT_EQ(interface_faults(handle), std::vector<std::string>{}); });
            const std::set<std::string> fed = words(effect.reads);
            const std::map<std::string, GLenum> read_types = names_read(handle);
            std::set<std::string> read;
            for (const auto& name : read_types) read.insert(name.first);
            // Exact equality for the full variant. For the disabled one, std::includes checks that
            // read is a subset of fed, which works because both sets are sorted.
            if (!choice || std::string(choice) == "NYXA_ENABLED") {
                EXPECT_EQ(read, fed);
            } else {
                EXPECT_TRUE(std::includes(fed.begin(), fed.end(), read.begin(), read.end()));
            }

            // Looked up before draw, because its setup lambda captures these iterators by
            // reference and runs inside the call.
            auto extra = extras.find(effect.name);
            auto own_geometry = geometry.find(effect.name);
            draw(
                handle,
                [&] {
                    for (const auto& sampler : read_types) {
                        // Only samplers get textures. Cube and external samplers get their own
                        // kind, and every other sampler type gets the 2D texture.
                        if (!is_sampler_type(sampler.second)) continue;
                        bind(sampler.first.c_str(), sampler.second == GL_SAMPLER_CUBE         ? white_cube
                                                    : sampler.second == k_sampler_external ? white_external
                                                                                           : white_2d);
                    }
                    // Runs after the white binds, so a program's own binds and uniforms come last.
                    if (extra != extras.end()) extra->second();
                },
                k_write_colour, own_geometry != geometry.end() ? own_geometry->second : gfx::VertexBufferHandle{});
            // Pixel (32, 32), the middle of the target, inside the screen triangle.
            const Pixel centre = pixel_at(drawn(), k_size / 2, k_size / 2);
            // With tolerance 0, rgb_near succeeds only on exact magenta, so any change in a
            // channel passes.
            EXPECT_FALSE(rgb_near(centre, {255, 0, 255}, 0)) << "the centre stayed magenta";
            // A second error check, this time after the draw and the read-back.
            on_gl([&] { error = glGetError(); });
            EXPECT_EQ(error, GLenum(GL_NO_ERROR));
        }
    }
    // Five programs with two variants each plus sixteen with one make 26, which catches rows added
    // to or removed from the table.
    EXPECT_EQ(variants, 26);
}

}  // namespace
}  // namespace ae::test::effect_programs
