// Particle settings read from JSON: defaults, ranges and their messages, clamps, colour scaling,
// shape parameters, case-blind member names, unusable member types and nested sub-emitters.
#include <cJSON.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/rendering/effect/particle/particle_json_model.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Parses the text with cJSON, reads it into a fresh model and deletes the tree. Every check then
// works on the returned model alone.
ParticleJsonModel parse_text(const std::string& json) {
    ParticleJsonModel model;
    cJSON* tree = cJSON_Parse(json.c_str());
    EXPECT_NE(tree, nullptr) << json;
    model.parse(tree);
    cJSON_Delete(tree);
    return model;
}

// An empty object leaves every field at its default. Colours come out already scaled to 1 and
// variances to 0.
TEST(ParticleSettings, AnEmptyObjectGivesEveryDefaultWithColoursScaledToOne) {
    const ParticleJsonModel m = parse_text("{}");
    EXPECT_EQ(m.name, "");
    EXPECT_EQ(m.particle_count_max, 200);
    EXPECT_FALSE(m.shader_effect);
    EXPECT_FALSE(m.use_gl_points);
    EXPECT_EQ(m.texture_name, "");
    EXPECT_EQ(m.texture_path, "");
    EXPECT_EQ(m.size_start_min, 1);
    EXPECT_EQ(m.size_start_max, 40);
    EXPECT_EQ(m.size_end_min, 1);
    EXPECT_EQ(m.size_end_max, 1);
    EXPECT_EQ(m.life_time_min, 1000);
    EXPECT_EQ(m.life_time_max, 1000);
    for (const glm::vec4& colour : {m.color_start, m.color_mid, m.color_end}) EXPECT_EQ(colour, glm::vec4(1));
    for (const glm::vec4& variance : {m.color_start_var, m.color_mid_var, m.color_end_var}) {
        EXPECT_EQ(variance, glm::vec4(0));
    }
    EXPECT_EQ(m.velocity, glm::vec3(300, 0, 0));
    EXPECT_EQ(m.frame_count, 1u);
    EXPECT_EQ(m.frame_columns, 1);
    EXPECT_EQ(m.frame_rows, 1);
    EXPECT_EQ(m.blend_mode, ParticleJsonModel::BLEND_ADDITIVE);
    EXPECT_EQ(m.blend_src_rgb, 4);
    EXPECT_EQ(m.blend_dst_alpha, 5);
    EXPECT_EQ(m.billboard_type, ParticleJsonModel::BILLBOARD);
    EXPECT_EQ(m.stretch_type, ParticleJsonModel::STRETCH_POSITION);
    EXPECT_EQ(m.emission_rate, 200);
    EXPECT_EQ(m.emission_duration, 100);
    EXPECT_EQ(m.emission_loop, -1);
    EXPECT_EQ(m.emitter_shape, ParticleJsonModel::SHAPE_BOX);
    EXPECT_EQ(m.emitter_shape_stretch, glm::vec3(1));
    EXPECT_EQ(m.box_length_x, 50);
    EXPECT_EQ(m.cone_angle, 30);
    EXPECT_EQ(m.circle_out_radius, 130);
    // The default 200 particles need only 800 vertices, so wide indices stay off.
    EXPECT_EQ(m.wide_indices, 0);
    EXPECT_TRUE(m.birth_sub_emitters.empty());
}

// Rejected values keep the field's default and log a message naming the member: out-of-range
// counts, a non-positive or missing frameCount or frameColums, bad lives and durations, and flags
// other than 0 or 1. Other inputs are repaired silently: a min above its max is lowered, circle
// radii are swapped, negative cone angles and box lengths are taken by size, and a
// frameRandomOffset above frameCount or below 0 drops to 0.
TEST(ParticleSettings, ValuesAndTheirMessages) {
    struct Case {
        const char* json;
        std::function<void(const ParticleJsonModel&)> check;
        const char* message;  // logged text, or null for none
    };
    // Counts of -1 and 2000000000 keep 200 with a message, while 0 is accepted. Wide indices
    // follow the quad count: 16384 quads make 65536 vertices with highest index 65535, which fits
    // 16 bits. 20000 quads make 80000, which does not, unless points are drawn.
    const Case cases[] = {
        {R"({"particleCountMax": 0})", [](auto& m) { EXPECT_EQ(m.particle_count_max, 0); }, nullptr},
        {R"({"particleCountMax": -1})", [](auto& m) { EXPECT_EQ(m.particle_count_max, 200); },
         "json parameter error: particleCountMax should be larger than -1!"},
        {R"({"particleCountMax": 2000000000})", [](auto& m) { EXPECT_EQ(m.particle_count_max, 200); },
         "particleCountMax should be at most 100000"},
        {R"({"particleCountMax": 20000, "useGLPoints": 0})", [](auto& m) { EXPECT_EQ(m.wide_indices, 1); }, nullptr},
        {R"({"particleCountMax": 20000, "useGLPoints": 1})", [](auto& m) { EXPECT_EQ(m.wide_indices, 0); }, nullptr},
        {R"({"particleCountMax": 16384})", [](auto& m) { EXPECT_EQ(m.wide_indices, 0); }, nullptr},
        {R"({"useGLPoints": 2})", [](auto& m) { EXPECT_FALSE(m.use_gl_points); },
         "json parameter error: useGLPoints should be 0 or 1!"},
        {R"({"material": {"blendMode": "custom", "frameCount": 1, "frameColums": 1, "frameRows": 1}})",
         [](auto& m) {
             // A custom blend without its config block logs and keeps the factors 4, 5, 4, 5. The
             // message spells the member blendCustoMConfig as it stands.
             EXPECT_EQ(m.blend_mode, ParticleJsonModel::BLEND_CUSTOM);
             EXPECT_EQ(m.blend_src_rgb, 4);
             EXPECT_EQ(m.blend_dst_rgb, 5);
             EXPECT_EQ(m.blend_src_alpha, 4);
             EXPECT_EQ(m.blend_dst_alpha, 5);
         },
         "particle blendMode set with error: no blendCustoMConfig found in custom blend"},
        {R"({"material": {"frameCount": 1, "frameColums": 1, "frameRows": 1, "blendMode": "custom", "blendCustomConfig": {"srcRGBConfig": "one",
            "dstRGBConfig": "srcColor", "srcAlphaConfig": "zero", "dstAlphaConfig": "bogus"}}})",
         [](auto& m) {
             // A config block sets separate_alpha. The unknown name bogus for dstAlpha reads as 1,
             // as the name table below also shows for SrcAlpha and the empty string.
             EXPECT_TRUE(m.separate_alpha);
             EXPECT_EQ(m.blend_src_rgb, 1);
             EXPECT_EQ(m.blend_dst_rgb, 2);
             EXPECT_EQ(m.blend_src_alpha, 0);
             EXPECT_EQ(m.blend_dst_alpha, 1);
         },
         nullptr},
        {R"({"material": {"blendMode": "Additive", "frameCount": 1, "frameColums": 1, "frameRows": 1}})", [](auto& m) { EXPECT_EQ(m.blend_mode, 2); }, nullptr},
        {R"({"material": {"blendMode": "screen", "frameColums": 1, "frameRows": 1}})",
         [](auto& m) { EXPECT_EQ(m.blend_mode, 4); }, "json parameter error: frameCount should be larger than 0!"},
        {R"({"material": {"frameCount": -3, "frameColums": 1, "frameRows": 1}})",
         [](auto& m) { EXPECT_EQ(m.frame_count, 1u); }, "json parameter error: frameCount should be larger than 0!"},
        {R"({"material": {"frameCount": 2, "frameRows": 1}})", [](auto& m) { EXPECT_EQ(m.frame_columns, 1); },
         "json parameter error: frameColums should be larger than 0!"},
        {R"({"material": {"frameColums": 2, "frameRows": 2, "frameCount": 4, "frameRandomOffset": 5}})",
         [](auto& m) { EXPECT_EQ(m.frame_random_offset, 0u); }, nullptr},
        {R"({"material": {"frameColums": 2, "frameRows": 2, "frameCount": 4, "frameRandomOffset": 4}})",
         [](auto& m) { EXPECT_EQ(m.frame_random_offset, 4u); }, nullptr},
        {R"({"material": {"frameColums": 2, "frameRows": 2, "frameCount": 4, "frameRandomOffset": -1}})",
         [](auto& m) { EXPECT_EQ(m.frame_random_offset, 0u); }, nullptr},
        {R"({"material": {"frameAnimated": 3}})", [](auto& m) { EXPECT_FALSE(m.frame_animated); },
         "json parameter error: frameAnimated should be 0 or 1!"},
        {R"({"material": {"frameCount": 1, "frameColums": 1, "frameRows": 1, "frameDuration": 12.9, "textureName": "spark.png"}})",
         [](auto& m) {
             // A frameDuration of 12.9 truncates to 12. textureName also becomes the material
             // name, and the sampler name, texture path, shader name and shader path take fixed
             // values.
             EXPECT_EQ(m.frame_duration, 12);
             EXPECT_EQ(m.texture_sampler_name, "uDiffuseTexture");
             EXPECT_EQ(m.material_name, "spark.png");
             EXPECT_EQ(m.texture_path, "res/texture/");
             EXPECT_EQ(m.shader_name, "particle-gles");
             EXPECT_EQ(m.shader_path, "res/shader/");
         },
         nullptr},
        {R"({"particle": {"sizeStartMin": 50, "sizeStartMax": 10}})",
         [](auto& m) {
             // A min above its max is lowered to the max rather than swapped, as spinAngleMin
             // shows too.
             EXPECT_EQ(m.size_start_min, 10);
             EXPECT_EQ(m.size_start_max, 10);
         },
         nullptr},
        {R"({"particle": {"lifeTimeMin": 0}})", [](auto& m) { EXPECT_EQ(m.life_time_min, 1000); },
         "json parameter error: lifeTimeMin should be larger than 0!"},
        {R"({"particle": {"lifeTimeMax": 1e30}})", [](auto& m) { EXPECT_EQ(m.life_time_max, 1000); },
         "lifeTimeMax should be at most"},
        {R"({"particle": {"colorStart": "255,0,0,128"}})",
         [](auto& m) {
             // Channels divide by 255, so alpha 128 becomes 0.50196. colorMid, not given, takes
             // colorStart's value.
             EXPECT_EQ(m.color_start.r, 1);
             EXPECT_EQ(m.color_start.g, 0);
             EXPECT_NEAR(m.color_start.a, 0.50196f, 1e-5f);
             EXPECT_EQ(m.color_mid, m.color_start);
         },
         nullptr},
        {R"({"particle": {"colorEnd": 7, "velocity": [1, 2, 3]}})",
         [](auto& m) {
             // A colour given as a number and a velocity given as an array come out zero, not at
             // their defaults of 1 and (300, 0, 0).
             EXPECT_EQ(m.color_end, glm::vec4(0));
             EXPECT_EQ(m.velocity, glm::vec3(0));
         },
         nullptr},
        {R"({"particle": {"spinAngleMin": 30, "spinAngleMax": 10}})",
         [](auto& m) { EXPECT_EQ(m.spin_angle_min, 10); }, nullptr},
        {R"({"emission": {"emitterShape": "cone", "emitterShapeParam": {"cone": {"coneAngle": -200}}}})",
         [](auto& m) { EXPECT_EQ(m.cone_angle, 179); }, nullptr},
        {R"({"emission": {"emitterShape": "cone", "emitterShapeParam": {"cone": {"coneAngle": 0}}}})",
         [](auto& m) { EXPECT_EQ(m.cone_angle, 1); }, nullptr},
        {R"({"emission": {"emitterShape": "cone", "emitterShapeParam": {"cone": {"coneAngle": -45}}}})",
         [](auto& m) {
             // Cone angles are taken by size and held to 1..179: -200 gives 179, 0 gives 1, and
             // -45 gives 45.
             EXPECT_EQ(m.emitter_shape, ParticleJsonModel::SHAPE_CONE);
             EXPECT_EQ(m.cone_angle, 45);
         },
         nullptr},
        {R"({"emission": {"emitterShape": "circle", "emitterShapeParam":
            {"circle": {"circleOutRadius": 10, "circleInRadius": 50}}}})",
         [](auto& m) {
             // Radii given with the inner above the outer are swapped.
             EXPECT_EQ(m.circle_out_radius, 50);
             EXPECT_EQ(m.circle_in_radius, 10);
         },
         nullptr},
        {R"({"emission": {"emitterShape": "torus", "emitterShapeParam": {"box": {"boxLengthX": -2}}}})",
         [](auto& m) {
             // An unknown shape name falls back to box. Once a box block is given, its lengths are
             // taken by size, and the lengths it omits are 0, not the default 50 of boxLengthX.
             EXPECT_EQ(m.emitter_shape, ParticleJsonModel::SHAPE_BOX);
             EXPECT_EQ(m.box_length_x, 2);
             EXPECT_EQ(m.box_length_y, 0);
             EXPECT_EQ(m.box_length_z, 0);
         },
         nullptr},
        {R"({"emission": {"emissionLoop": 0, "emissionVelocityMode": "shape", "emissionAccelecationMode": "up"}})",
         [](auto& m) {
             // An emissionLoop of 0 becomes 1, and the acceleration mode "up" reads as MODE_AXIS.
             EXPECT_EQ(m.emission_loop, 1);
             EXPECT_EQ(m.velocity_mode, ParticleJsonModel::MODE_SHAPE);
             EXPECT_EQ(m.acceleration_mode, ParticleJsonModel::MODE_AXIS);
         },
         nullptr},
        {R"({"emission": {"emissionRate": -5}})", [](auto& m) { EXPECT_EQ(m.emission_rate, 200); },
         "json parameter error: emissionRate should be larger than -1!"},
        {R"({"emission": {"emissionDuration": 0}})", [](auto& m) { EXPECT_EQ(m.emission_duration, 100); },
         "json parameter error: emissionDuration should be larger than 0!"},
        {R"({"emission": {"emissionIdleDuration": -5}})", [](auto& m) { EXPECT_EQ(m.idle_duration, 0); },
         "emissionIdleDuration should be larger than -1!"},
        {R"({"render": {"billboardType": "verticalBillboard", "stretchType": "speed", "stretchScale": "1,2,3"}})",
         [](auto& m) {
             // stretchScale is read from a comma-separated string into x, y and z.
             EXPECT_EQ(m.billboard_type, ParticleJsonModel::BILLBOARD_VERTICAL);
             EXPECT_EQ(m.stretch_type, ParticleJsonModel::STRETCH_SPEED);
             EXPECT_EQ(m.stretch_scale, glm::vec3(1, 2, 3));
         },
         nullptr},
        {R"({"render": {"billboardType": "sideways"}})", [](auto& m) { EXPECT_EQ(m.billboard_type, 1); }, nullptr},
        {R"({"ParticleCountMax": 7, "USEGLPOINTS": 1})",
         [](auto& m) {
             // Member names match in any letter case.
             EXPECT_EQ(m.particle_count_max, 7);
             EXPECT_TRUE(m.use_gl_points);
         },
         nullptr},
        // Members of the wrong type are unusable and leave their fields.
        {R"({"name": 5, "particleCountMax": "9", "material": {"blendMode": null, "frameCount": 1, "frameColums": 1,
            "frameRows": 1, "textureName": 3}, "render": {"billboardType": {}, "stretchType": []},
            "emission": {"emitterShape": 4, "emitterShapeParam": {}}})",
         [](auto& m) {
             // Each wrong type leaves the value the empty-object test shows: blend mode 2,
             // billboard 1, stretch 0 and shape 0. The string "9" is not read as a count.
             EXPECT_EQ(m.name, "");
             EXPECT_EQ(m.particle_count_max, 200);
             EXPECT_EQ(m.blend_mode, 2);
             EXPECT_EQ(m.texture_name, "");
             EXPECT_EQ(m.billboard_type, 1);
             EXPECT_EQ(m.stretch_type, 0);
             EXPECT_EQ(m.emitter_shape, 0);
         },
         nullptr},
    };
    // A fresh LogCapture per case keeps one case's messages out of the next. Cases without a
    // message only check for the json parameter error prefix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        c.check(parse_text(c.json));
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message));
            EXPECT_TRUE(log.contains("(particle_json_model:")) << "logged with the reader's file and line";
        } else {
            EXPECT_FALSE(log.contains("json parameter error")) << "no message expected";
        }
    }
}

// Sub-emitters come in three lists, under birth, collision and deadth. Each entry is a full
// settings record that may nest its own lists. Entries that are not objects, like the 3 under
// collision, are skipped.
TEST(ParticleSettings, SubEmittersNestAndCopiesOwnTheirRecords) {
    const ParticleJsonModel m = parse_text(R"({"subEmitter": {
        "birth": [{"name": "trail", "subEmitter": {"deadth": [{"name": "spark", "particle": {"colorEnd": "0,255,0,255"}}]}}],
        "collision": [{"name": "bounce"}, 3],
        "deadth": [{"name": "burst"}, {"name": "smoke"}]}})");
    ASSERT_EQ(m.birth_sub_emitters.size(), 1u);
    EXPECT_EQ(m.birth_sub_emitters[0]->name, "trail");
    ASSERT_EQ(m.birth_sub_emitters[0]->death_sub_emitters.size(), 1u);
    const ParticleJsonModel& spark = *m.birth_sub_emitters[0]->death_sub_emitters[0];
    // The nested colorEnd of 0,255,0,255 becomes (0, 1, 0, 1): scaled by 255 once, not again by
    // its parent.
    EXPECT_EQ(spark.color_end, glm::vec4(0, 1, 0, 1)) << "each record scales its own colours once";
    ASSERT_EQ(m.collision_sub_emitters.size(), 1u);
    ASSERT_EQ(m.death_sub_emitters.size(), 2u);
    EXPECT_EQ(m.death_sub_emitters[1]->name, "smoke");

    // Copy assignment rebuilds the whole tree: each sub-record, even two levels down, is a new
    // object. Renaming one in the copy leaves the original's name unchanged.
    ParticleJsonModel copy;
    copy = m;
    ASSERT_EQ(copy.birth_sub_emitters.size(), 1u);
    EXPECT_NE(copy.birth_sub_emitters[0].get(), m.birth_sub_emitters[0].get());
    EXPECT_NE(copy.birth_sub_emitters[0]->death_sub_emitters[0].get(), &spark);
    copy.birth_sub_emitters[0]->death_sub_emitters[0]->name = "changed";
    EXPECT_EQ(spark.name, "spark");
}

// Factor names match only in exact case. SrcAlpha, the empty string and null are unknown and read
// as 1, the same value as one.
TEST(ParticleSettings, BlendFactorNames) {
    const std::pair<const char*, int> cases[] = {{"zero", 0},     {"one", 1},     {"srcColor", 2},
                                                 {"oneMinusSrcColor", 3}, {"srcAlpha", 4}, {"oneMinusSrcAlpha", 5},
                                                 {"SrcAlpha", 1}, {"", 1}};
    for (const auto& [name, factor] : cases) EXPECT_EQ(ParticleJsonModel::blend_factor_from_name(name), factor) << name;
    EXPECT_EQ(ParticleJsonModel::blend_factor_from_name(nullptr), 1);
}

}  // namespace
}  // namespace ae::test
