// Where the emitter places particles and how it aims them: shapes, rotation, the three direction
// modes, lives and start frames.
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "engine/rendering/effect/particle/particle_emitter.h"
#include "engine/rendering/effect/particle/particle_json_model.h"
#include "engine/rendering/effect/particle/particle_render_data.h"

namespace ae::test {
namespace {

// Samples per emit call. The distribution checks below rely on this many.
constexpr uint32_t k_samples = 400;

// Drives a bare emitter with no particle system around it. data holds the settings the emitter
// reads through render_data.
class ParticleEmitterTest : public ::testing::Test {
protected:
    ParticleEmitterTest() { emitter.render_data = &data; }

    // emit fills up to count slots and reports how many it wrote in live. The vector is cut to
    // that number, so an emit that writes nothing returns empty.
    std::vector<Particle> emit(uint32_t count = k_samples) {
        std::vector<Particle> particles(count);
        uint32_t live = 0;
        emitter.emit(count, live, particles.data());
        particles.resize(live);
        return particles;
    }

    // Declared before emitter, so it is built first and destroyed last, outliving the pointer the
    // constructor stores.
    ParticleRenderData data;
    ParticleEmitter emitter;
};

// A box with no lengths set puts every particle exactly at the emitter position.
TEST_F(ParticleEmitterTest, AZeroBoxEmitsAtTheEmitterPosition) {
    emitter.shape = ParticleJsonModel::SHAPE_BOX;
    emitter.position = {3, -2, 7};
    for (const Particle& p : emit()) EXPECT_EQ(p.position, glm::vec3(3, -2, 7));
}

TEST_F(ParticleEmitterTest, ShapesHoldTheirSamples) {
    struct Case {
        const char* what;
        int32_t shape;
        double outer, inner_or_angle;
        float min_distance, max_distance;
    };
    // Inner radii of 95 and 85 put every sample on the rim at radius 100, within 0.01. An inner
    // radius of 60 spreads samples over the ring from 60 to 100. Circles stay in the z = 0 plane.
    const Case cases[] = {
        {"circle 100/95 lies on the circle", ParticleJsonModel::SHAPE_CIRCLE, 100, 95, 99.99f, 100.01f},
        {"circle 100/85 lies on the circle", ParticleJsonModel::SHAPE_CIRCLE, 100, 85, 99.99f, 100.01f},
        {"circle 100/60 fills the ring", ParticleJsonModel::SHAPE_CIRCLE, 100, 60, 60, 100},
        {"sphere 10", ParticleJsonModel::SHAPE_SPHERE, 10, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emitter.shape = c.shape;
        emitter.circle_out_radius = emitter.sphere_radius = c.outer;
        emitter.circle_in_radius = c.inner_or_angle;
        float nearest = 1e9f;
        for (const Particle& p : emit()) {
            const float d = glm::length(p.position);
            nearest = std::min(nearest, d);
            EXPECT_GE(d, c.min_distance);
            EXPECT_LE(d, c.max_distance);
            if (c.shape == ParticleJsonModel::SHAPE_CIRCLE) {
                EXPECT_EQ(p.position.z, 0);
            }
        }
        // Only the filled ring is checked for samples well inside the rim.
        if (c.inner_or_angle == 60) {
            EXPECT_LT(nearest, 75) << "the ring is filled, not only its rim";
        }
    }
}

// An opening of 90 degrees is a 45 degree half-angle, so each sample's distance from the z axis is
// at most its height. Heights lie between 0 and the radius of 100, and a highest sample above 80
// shows they reach toward the top.
TEST_F(ParticleEmitterTest, AConeOfNinetyDegreesOpensAlongZUpToItsRadius) {
    emitter.shape = ParticleJsonModel::SHAPE_CONE;
    emitter.cone_radius = 100;
    emitter.cone_angle = 90;
    float highest = 0;
    for (const Particle& p : emit()) {
        EXPECT_GE(p.position.z, 0);
        EXPECT_LE(p.position.z, 100.001f);
        EXPECT_LE(glm::length(glm::vec2(p.position)), p.position.z + 0.001f) << "inside the 45 degree half-angle";
        highest = std::max(highest, p.position.z);
    }
    EXPECT_GT(highest, 80);
}

TEST_F(ParticleEmitterTest, ShapeModeWithANegativeVelocityFliesInwardAtItsSpeed) {
    emitter.shape = ParticleJsonModel::SHAPE_SPHERE;
    emitter.sphere_radius = 50;
    emitter.position = {100, 0, 0};
    emitter.velocity_mode = ParticleJsonModel::MODE_SHAPE;
    data.velocity = {-10, 0, 0};
    data.velocity_var = {0, 3, 4};  // |variance| 5
    for (const Particle& p : emit()) {
        const glm::vec3 offset = p.position - emitter.position;
        // A sample at the centre has no offset direction, so it is skipped.
        if (glm::length(offset) < 0.001f) continue;
        const float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 5 - 1e-3f);
        EXPECT_LE(speed, 15 + 1e-3f);
        // Along the offset: toward the centre while the speed stays negative (above -10 + 5).
        EXPECT_NEAR(std::abs(glm::dot(glm::normalize(p.velocity), glm::normalize(offset))), 1, 1e-3f);
        EXPECT_LT(glm::dot(p.velocity, offset), 0);
    }
}

// Camera mode emits nothing until both the model and view matrices are set. With identity
// matrices, imu type 0 turns (0,5,0) into (0,0,-5), type 1 keeps it, and type 2 gives zero.
TEST_F(ParticleEmitterTest, CameraModeTurnsBytheImuTypeAndWaitsForTheFirstDraw) {
    emitter.shape = ParticleJsonModel::SHAPE_BOX;
    emitter.velocity_mode = ParticleJsonModel::MODE_CAMERA;
    data.velocity = {0, 5, 0};
    EXPECT_TRUE(emit(4).empty()) << "nothing before a draw gave the matrices";
    emitter.set_model_matrix(glm::mat4(1));
    emitter.set_view_matrix(glm::mat4(1));
    data.imu_type = 0;
    for (const Particle& p : emit(4)) EXPECT_EQ(p.velocity, glm::vec3(0, 0, -5));
    data.imu_type = 1;
    for (const Particle& p : emit(4)) EXPECT_EQ(p.velocity, glm::vec3(0, 5, 0));
    data.imu_type = 2;
    for (const Particle& p : emit(4)) EXPECT_EQ(p.velocity, glm::vec3(0));
}

// A fixed 90 degree turn about z carries the box's x extent onto y. No randomize_rotation call
// follows the change to a 0 to 0.05 range, and y is then expected to be exactly 0.
TEST_F(ParticleEmitterTest, SmallRotationAnglesLeavePositionsUnrotated) {
    emitter.shape = ParticleJsonModel::SHAPE_BOX;
    emitter.box_x = 10;
    emitter.rotation_axis = {0, 0, 1};
    emitter.rotation_angle_min = 90;
    emitter.rotation_angle_max = 90;
    emitter.randomize_rotation();
    for (const Particle& p : emit(50)) EXPECT_NEAR(p.position.x, 0, 1e-4f) << "the x extent turned onto y";
    emitter.rotation_angle_min = 0;
    emitter.rotation_angle_max = 0.05;
    for (const Particle& p : emit(50)) EXPECT_EQ(p.position.y, 0);
}

// Equal life bounds give every particle exactly 500 for both total and remaining life. A
// frame_random_offset of 4 spreads start frames over 0 to 3, each seen among the 400 samples. With
// the max raised to 600, lives fall in [500, 600).
TEST_F(ParticleEmitterTest, LivesAndStartFrames) {
    data.life_time_min = data.life_time_max = 500;
    data.frame_random_offset = 4;
    std::vector<int> frames(4, 0);
    for (const Particle& p : emit()) {
        EXPECT_EQ(p.life_total, 500);
        EXPECT_EQ(p.life_remaining, 500);
        ASSERT_LT(p.frame, 4u);
        ++frames[p.frame];
    }
    for (int count : frames) EXPECT_GT(count, 0);
    data.life_time_max = 600;
    for (const Particle& p : emit()) {
        EXPECT_GE(p.life_total, 500);
        EXPECT_LT(p.life_total, 600);
    }
}

// Intervals here are 1000 divided by the rate. A negative rate becomes 20, giving 50; a rate of
// 200 gives 5; a rate of 0 gives 1000.
TEST(ParticleEmissionRate, NegativeAndZeroRates) {
    ParticleEmitter emitter;
    emitter.set_emission_rate(-3);
    EXPECT_EQ(emitter.get_emission_rate(), 20);
    EXPECT_EQ(emitter.get_interval(), 50);
    emitter.set_emission_rate(0);
    EXPECT_EQ(emitter.get_interval(), 1000);
    emitter.set_emission_rate(200);
    EXPECT_EQ(emitter.get_interval(), 5);
}

}  // namespace
}  // namespace ae::test
