// Particle systems over time: emission by rate and cycle, the shared step accumulator, deaths and
// slot reuse, sub-systems at birth and death, visibility, and the load failures.
#include <gtest/gtest.h>

#include <vector>

#include "engine/rendering/effect/particle/particle_emitter.h"
#include "engine/rendering/effect/particle/particle_render_data.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/system/world/scene.h"
#include "particle_world_fixture.h"

namespace ae::test {
namespace {

// Lifetimes of 100000 ms keep every particle alive through these tests. A velocity of 1000 units a
// second along x makes position.x equal the milliseconds a particle has moved. `more` goes in
// before the closing brace, so it must begin with a comma.
std::string long_lived(const std::string& more = "") {
    return R"({"lifeTimeMin": 100000, "lifeTimeMax": 100000, "velocity": "1000,0,0")" + more + "}";
}
// The still box comes first, so `more` must begin with a comma.
std::string emission(const std::string& more) { return std::string("{") + k_still_box + more + "}"; }

using ParticleSystemTest = ParticleWorldTest;

// Rate 200 a second is one particle every 5 ms. A 16 ms step holds three whole intervals (15 ms)
// and carries the spare 1 ms into the next update.
TEST_F(ParticleSystemTest, ASixteenMillisecondStepAtRate200EmitsThreeAndKeepsOneMillisecond) {
    ParticleSystem& s = make(particle_settings(long_lived(), emission(R"(, "emissionRate": 200, "emissionDuration": 100,
        "emissionIdleDuration": 0)")));
    ASSERT_TRUE(s.is_loaded());
    s.update(16);
    EXPECT_EQ(s.get_live_count(), 3u);
    // The kept millisecond and the next nine make two more intervals.
    s.update(9);
    EXPECT_EQ(s.get_live_count(), 5u);
}

// Each loop emits for 100 ms and then idles for 100 ms, so emission is expected in [0, 100) and
// [200, 300) only. Sixty 10 ms steps cover 600 ms: both loops and the quiet time after them.
TEST_F(ParticleSystemTest, TwoLoopsWithIdleTimeEmitOnlyInTheirEmissionSpans) {
    ParticleSystem& s = make(particle_settings(
        long_lived(), emission(R"(, "emissionRate": 200, "emissionDuration": 100, "emissionIdleDuration": 100,
        "emissionLoop": 2)"),
        R"(, "particleCountMax": 1000)"));
    std::vector<uint32_t> emitted_at;
    for (int step = 0; step < 60; ++step) {
        const uint32_t before = s.get_live_count();
        s.update(10);
        // The time is read after the step, so a step that emitted is recorded at its end time.
        if (s.get_live_count() > before) emitted_at.push_back(s.get_elapsed());
    }
    ASSERT_FALSE(emitted_at.empty());
    bool first = false, second = false;
    for (uint32_t elapsed : emitted_at) {
        SCOPED_TRACE(elapsed);
        EXPECT_TRUE(elapsed < 100 || (elapsed >= 200 && elapsed < 300));
        first |= elapsed < 100;
        second |= elapsed >= 200;
    }
    // Both spans must show emission, which proves the second loop ran.
    EXPECT_TRUE(first && second);
}

// Updates gather time in an accumulator shared by every ParticleSystem (get_step_accumulator is
// static). Particles move only once 10 ms has been gathered, and then they move by the whole
// amount.
TEST_F(ParticleSystemTest, FiveMillisecondUpdatesMoveOnTheSecondAndTheAccumulatorIsShared) {
    // make reuses an entity's particle component, so the second system needs an entity of its own.
    Entity other_entity("other");
    // Rate 0 leaves emit_particles as the only source of particles.
    const std::string json = particle_settings(long_lived(), emission(R"(, "emissionRate": 0)"));
    ParticleSystem& first = make(json);
    ParticleSystem& second = make(json, &other_entity);
    first.emit_particles(1);
    second.emit_particles(1);

    first.update(5);
    EXPECT_EQ(first.get_particles()[0].position.x, 0) << "5 ms gathered: nothing moves";
    first.update(5);
    EXPECT_FLOAT_EQ(first.get_particles()[0].position.x, 10) << "10 ms at 1000 units a second";

    // One frame, both systems 5 ms: the second update reaches 10 ms and moves its own particles.
    first.update(5);
    second.update(5);
    EXPECT_FLOAT_EQ(first.get_particles()[0].position.x, 10);
    EXPECT_FLOAT_EQ(second.get_particles()[0].position.x, 10);
    // The step that used the gathered 10 ms also emptied the shared accumulator.
    EXPECT_EQ(ParticleSystem::get_step_accumulator(), 0);
}

// With the array full at 10, further emission is dropped silently, both from emit_particles and
// from the rate-1000 update.
TEST_F(ParticleSystemTest, AFullArrayTakesNoMoreParticlesWithoutAMessage) {
    ParticleSystem& s = make(particle_settings(long_lived(), emission(R"(, "emissionRate": 1000)"),
                                               R"(, "particleCountMax": 10)"));
    s.emit_particles(10);
    // The capture starts after the array is filled, so only messages from the overflowing calls
    // are checked.
    LogCapture log;
    s.emit_particles(5);
    s.update(16);
    EXPECT_EQ(s.get_live_count(), 10u);
    EXPECT_TRUE(log.lines().empty());
    // A negative count is the one case here that logs an error.
    s.emit_particles(-1);
    EXPECT_TRUE(log.contains("particle emitter init error"));
}

TEST_F(ParticleSystemTest, ALifeOfSixteenEndsAtTheFirstSixteenMillisecondStep) {
    ParticleSystem& s = make(particle_settings(R"({"lifeTimeMin": 16, "lifeTimeMax": 16})",
                                               emission(R"(, "emissionRate": 0)")));
    s.emit_particles(2);
    s.update(15);
    EXPECT_EQ(s.get_live_count(), 2u) << "1 ms left";
    s.update(8);
    EXPECT_EQ(s.get_live_count(), 0u);
    // A particle born with 16 ms of life does not outlive one 16 ms step, so a life that reaches
    // exactly zero counts as over.
    s.emit_particles(1);
    s.update(16);
    EXPECT_EQ(s.get_live_count(), 0u);
}

// Particle 0 is given 10 ms, so it dies inside the 16 ms step. The last live particle is moved
// into its slot, which keeps the live ones packed at the front, and it still advances the full 16
// ms in that same step.
TEST_F(ParticleSystemTest, TheLastParticleTakesADeadSlotAndMovesInTheSameStep) {
    ParticleSystem& s = make(particle_settings(long_lived(), emission(R"(, "emissionRate": 0)")));
    s.emit_particles(3);
    Particle* p = s.get_particles();
    p[0].life_remaining = 10;
    const uint32_t last_id = p[2].id;
    s.update(16);
    ASSERT_EQ(s.get_live_count(), 2u);
    EXPECT_EQ(p[0].id, last_id);
    EXPECT_FLOAT_EQ(p[0].position.x, 16);
    EXPECT_FLOAT_EQ(p[1].position.x, 16);
}

// Colour runs from start to mid over the first half of the life and from mid to end over the
// second. Size runs linearly from 10 to 30. At 500 of 1000 ms the colour is pure mid green and the
// size is 20.
TEST_F(ParticleSystemTest, ColoursBlendThroughTheMidColourAtHalfLife) {
    ParticleSystem& s = make(particle_settings(R"({"lifeTimeMin": 1000, "lifeTimeMax": 1000,
        "colorStart": "255,0,0,255", "colorMid": "0,255,0,255", "colorEnd": "0,0,255,255", "sizeStartMin": 10,
        "sizeStartMax": 10, "sizeEndMin": 30, "sizeEndMax": 30})",
                                               emission(R"(, "emissionRate": 0)")));
    s.emit_particles(1);
    s.update(500);
    const Particle& p = s.get_particles()[0];
    EXPECT_NEAR(p.color.g, 1, 1e-5f);
    EXPECT_NEAR(p.color.r, 0, 1e-5f);
    EXPECT_NEAR(p.size, 20, 1e-4f);
    // At 750 ms the colour is halfway from mid to end, so blue is 0.5.
    s.update(250);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-5f);
}

// The sub-system settings give 30 ms lives and emit at rate 100 for one 50 ms cycle. The parent
// particle lives 100 ms at 1000 units a second. A birth sub-system is created at emission and tied
// to its particle's id, and its emitter tracks that particle's position. A death sub-system starts
// where its particle died.
TEST_F(ParticleSystemTest, ABirthSubSystemFollowsItsParticleAndADeathOneRunsOut) {
    const std::string sub = R"({"material": {"textureName": "atlas.png", "frameCount": 1, "frameColums": 1,
        "frameRows": 1}, "particle": {"lifeTimeMin": 30, "lifeTimeMax": 30},
        "emission": {"emissionRate": 100, "emissionDuration": 50, "emissionLoop": 1, )" +
                            std::string(k_still_box) + "}}";
    ParticleSystem& s = make(particle_settings(R"({"lifeTimeMin": 100, "lifeTimeMax": 100, "velocity": "1000,0,0"})",
                                               emission(R"(, "emissionRate": 0)"),
                                               R"(, "subEmitter": {"birth": [)" + sub + R"(], "deadth": [)" + sub + "]}"));
    s.emit_particles(1);
    ASSERT_EQ(s.get_birth_sub_systems().size(), 1u);
    const ParticleSystem& follower = *s.get_birth_sub_systems()[0];
    EXPECT_EQ(follower.get_parent_particle_id(), s.get_particles()[0].id);
    EXPECT_TRUE(follower.is_loaded());
    s.update(16);
    EXPECT_EQ(follower.get_emitter()->position, s.get_particles()[0].position);
    EXPECT_FLOAT_EQ(follower.get_emitter()->position.x, 16);

    // After seven 16 ms steps (112 ms), the parent's 100 ms life is over.
    for (int i = 0; i < 6; ++i) s.update(16);
    EXPECT_EQ(s.get_live_count(), 0u);
    EXPECT_TRUE(s.get_birth_sub_systems().empty()) << "gone with its particle";
    ASSERT_EQ(s.get_death_sub_systems().size(), 1u);
    // Six full steps had carried the particle to x = 96 before it died during the seventh.
    EXPECT_NEAR(s.get_death_sub_systems()[0]->get_emitter()->position.x, 96, 1e-3f) << "started where it died";
    // 160 ms covers the 50 ms cycle plus the 30 ms lives of its particles.
    for (int i = 0; i < 10; ++i) s.update(16);
    EXPECT_TRUE(s.get_death_sub_systems().empty()) << "its one cycle emitted and its particles died";
}

// Hiding the owning entity stops the clock, so no particles are emitted by rate and none move.
// Particles emitted directly are still added.
TEST_F(ParticleSystemTest, AnInvisibleOwnerAdvancesNothingButStillTakesEmittedParticles) {
    ParticleSystem& s = make(particle_settings(long_lived(), emission(R"(, "emissionRate": 200)")));
    entity.set_visible(false);
    s.update(16);
    EXPECT_EQ(s.get_elapsed(), 0u);
    EXPECT_EQ(s.get_live_count(), 0u);
    s.emit_particles(2);
    s.update(16);
    EXPECT_EQ(s.get_live_count(), 2u);
    EXPECT_EQ(s.get_particles()[0].position.x, 0);
}

// The setters change the values given at birth, so particle 0 keeps its 1000-unit velocity while
// particle 1 takes the new values.
TEST_F(ParticleSystemTest, SettersChangeOnlyParticlesBornLater) {
    ParticleSystem& s = make(particle_settings(long_lived(), emission(R"(, "emissionRate": 0)")));
    s.emit_particles(1);
    s.set_particle_velocity({0, 7, 0});
    s.set_particle_color_start({0, 1, 0, 1});
    s.set_particle_size({3, 3, 4, 4});
    s.set_emitter_position({1, 2, 3});
    s.emit_particles(1);
    const Particle* p = s.get_particles();
    EXPECT_EQ(p[0].velocity, glm::vec3(1000, 0, 0));
    EXPECT_EQ(p[1].velocity, glm::vec3(0, 7, 0));
    EXPECT_EQ(p[1].color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(p[1].size, 3);
    EXPECT_EQ(p[1].position, glm::vec3(1, 2, 3));
    // The test expects a negative rate to leave a rate of 20.
    s.set_emission_rate(-1);
    EXPECT_EQ(s.get_emitter()->get_emission_rate(), 20);
    s.set_particle_count_max(500);
    EXPECT_EQ(s.get_particle_count_max(), 200u) << "never above the array's slots";
}

// A scene with a default camera is installed so that draw has somewhere to submit. For each broken
// file, the load is expected to log its message, leave the system unloaded, and keep emit, update
// and draw from queueing any mesh.
TEST_F(ParticleSystemTest, FilesThatDoNotLoadAreReportedAndNeverDrawn) {
    Scene scene;
    scene.create_default_camera();
    host.scene = &scene;
    struct Case {
        const char* what;
        std::string json;  // empty: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing file", "", "(particle_system:"},
        {"not JSON", "{ particle", "JSON File Error"},
        {"no texture name", R"({"particle": {}})", "Particle Material Load Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The entity's component is reused from one case to the next; make_particle_system is
        // called again on it.
        auto* component = static_cast<ParticleComponent*>(entity.find_component(COMPONENT_PARTICLE));
        if (!component) component = static_cast<ParticleComponent*>(entity.add_component(COMPONENT_PARTICLE));
        component->create_particle_system(c.json.empty() ? dir.path() + "/absent.json"
                                                         : dir.write_file("bad.json", c.json));
        ParticleSystem& s = *component->get_particle_system();
        EXPECT_TRUE(log.contains(c.message));
        // A missing file logs both a message that starts with the component tag and the JSON
        // error.
        if (c.json.empty()) {
            EXPECT_TRUE(log.contains("JSON File Error"));
        }
        EXPECT_FALSE(s.is_loaded());
        s.emit_particles(1);
        s.update(16);
        s.draw();
        EXPECT_TRUE(host.queue.get_mesh_draws().empty());
    }
    // The scene is cleared so that it does not outlive this test's local Scene.
    host.scene = nullptr;
}

}  // namespace
}  // namespace ae::test
