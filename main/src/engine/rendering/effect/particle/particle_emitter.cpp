/*
 * Emits particles into a caller's array. init copies the shape, timing, direction modes and
 * rotation ranges from parsed settings, and randomize_rotation draws a rotation for the cycle.
 * emit then fills each new Particle from the render data's ranges, a point sampled from the shape,
 * and a velocity and acceleration chosen by direction. Every random value comes from
 * particle_random, which the helpers below scale into [0, 1], [-1, 1] or a given range. While
 * either direction mode is camera, emit writes nothing until set_model_matrix and set_view_matrix
 * have both run, and it always returns at once while render_data is null.
 */
#include "engine/rendering/effect/particle/particle_emitter.h"

#include <cmath>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/effect/particle/particle_json_model.h"
#include "engine/rendering/effect/particle/particle_render_data.h"

namespace ae {

// Any change to Particle's fields that alters its size stops the build here.
static_assert(sizeof(Particle) == 176, "particle arrays are sized by this record");

namespace {

// The largest value particle_random returns, 2^31 - 1; also the modulus that keeps the device
// value below it before seeding.
constexpr uint32_t k_random_max = 0x7FFFFFFFu;
constexpr float k_degrees_to_radians = 0.017453292f;

// Divides by 2^31, one more than the largest draw. The conversion to float rounds draws near the
// top up to 2^31, so the largest draws give exactly 1.0f and the range is [0, 1].
float unit() { return static_cast<float>(particle_random()) * (1.0f / 2147483648.0f); }
float signed_unit() { return 2.0f * unit() - 1.0f; }
// Gives a at a draw of 0 and b at the top; with a > b the value still lands between them.
float in_range(float a, float b) { return a + (b - a) * unit(); }
// Each component moves independently by up to its variance either way: base 10 with variance 2
// gives a value in [8, 12].
glm::vec3 around(const glm::vec3& base, const glm::vec3& variance) {
    const float x = signed_unit();
    const float y = signed_unit();
    const float z = signed_unit();
    return base + variance * glm::vec3(x, y, z);
}
glm::vec4 around(const glm::vec4& base, const glm::vec4& variance) {
    const float r = signed_unit();
    const float g = signed_unit();
    const float b = signed_unit();
    const float a = signed_unit();
    return base + variance * glm::vec4(r, g, b, a);
}

// Two signed draws inside the unit disc.
glm::vec2 in_disc() {
    // Rejection sampling: pairs from the square that fall outside the circle are redrawn, about
    // 21% of them, so the accepted points are uniform over the disc.
    for (;;) {
        const float x = signed_unit();
        const float y = signed_unit();
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

// Three draws inside the unit ball; with `upper` the third is unsigned: the upper half ball.
glm::vec3 in_ball(bool upper) {
    // About 52% of the triples land inside the ball and are kept; with upper, z comes from [0, 1],
    // so every kept point has z >= 0.
    for (;;) {
        const float x = signed_unit();
        const float y = signed_unit();
        const float z = upper ? unit() : signed_unit();
        if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
    }
}

// Lives are whole milliseconds; the settings bound them far inside 64 bits.
int64_t draw_life(float min_ms, float max_ms) {
    // Both bounds are truncated to whole milliseconds. Equal bounds return that value without
    // drawing, which also keeps the modulus below from being zero.
    const auto min = static_cast<int64_t>(min_ms);
    const auto max = static_cast<int64_t>(max_ms);
    if (max == min) return min;
    const auto high = static_cast<int64_t>(particle_random());
    const auto low = static_cast<int64_t>(particle_random());
    // Two draws are combined into one larger number before the modulus, so the result lies in
    // [min, max) and max itself is never returned: min 1000, max 3000 gives 1000 to 2999 ms.
    return min + ((high * 256) | low) % (max - min);
}

}  // namespace

uint32_t particle_random() {
    // The device stays open; every draw still seeds a fresh generator from a new device value.
    thread_local std::random_device device("/dev/urandom");
    // The device value is reduced below 2^31 - 1 and a zero seed is replaced by 1, so the
    // generator always starts from a nonzero state.
    const uint32_t seed = device() % k_random_max;
    std::minstd_rand generator(seed == 0 ? 1 : seed);
    std::uniform_int_distribution<uint32_t> distribution(0, k_random_max);
    return distribution(generator);
}

// Only the selected shape's parameters are copied; the other shapes' fields keep what they held.
// The default branch takes the box lengths, for the box code and for any code not listed, as
// sample_shape_position's default does.
void ParticleEmitter::init(const ParticleJsonModel& s) {
    shape = s.emitter_shape;
    switch (shape) {
        case ParticleJsonModel::SHAPE_SPHERE: sphere_radius = s.sphere_radius; break;
        case ParticleJsonModel::SHAPE_HEMISPHERE: hemisphere_radius = s.hemisphere_radius; break;
        case ParticleJsonModel::SHAPE_CONE:
            cone_radius = s.cone_radius;
            cone_angle = s.cone_angle;
            break;
        case ParticleJsonModel::SHAPE_CYLINDER:
            cylinder_radius = s.cylinder_radius;
            cylinder_height = s.cylinder_height;
            break;
        case ParticleJsonModel::SHAPE_CIRCLE:
            circle_out_radius = s.circle_out_radius;
            circle_in_radius = s.circle_in_radius;
            break;
        case ParticleJsonModel::SHAPE_MESH:
            mesh_scale = s.mesh_scale;
            mesh_name = s.mesh_name;
            break;
        default:
            box_x = s.box_length_x;
            box_y = s.box_length_y;
            box_z = s.box_length_z;
            break;
    }
    shape_stretch = s.emitter_shape_stretch;
    // Goes through the setter so the interval is derived under the same negative and zero rules.
    set_emission_rate(s.emission_rate);
    emission_duration = static_cast<uint32_t>(s.emission_duration);
    idle_duration = static_cast<uint32_t>(s.idle_duration);
    idle_duration_var = static_cast<uint32_t>(s.idle_duration_var);
    loop_count = s.emission_loop;
    velocity_mode = s.velocity_mode;
    acceleration_mode = s.acceleration_mode;
    position = s.emitter_position;
    rotation_angle_min = s.emitter_rotation_angle_min;
    rotation_angle_max = s.emitter_rotation_angle_max;
    rotation_axis = s.emitter_rotation_axis;
    rotation_axis_var = s.emitter_rotation_axis_var;
}

// The interval is in milliseconds between emissions: rate 20 gives 50 ms and rate 0.5 gives 2000
// ms.
void ParticleEmitter::set_emission_rate(float rate) {
    if (rate < 0) rate = 20;
    _emission_rate = rate;
    _interval = rate == 0 ? 1000.0f : 1000.0f / rate;
}

// has_matrices needs both flags, because the zero-initialised matrices cannot be inverted in emit.
void ParticleEmitter::set_model_matrix(const glm::mat4& matrix) {
    _model = matrix;
    _model_set = true;
}

void ParticleEmitter::set_view_matrix(const glm::mat4& matrix) {
    _view = matrix;
    _view_set = true;
}

// Resets to identity first, so an axis of length at most 0.01 leaves this cycle unrotated.
// Otherwise the angle is drawn between the minimum and maximum degrees and converted to radians
// for glm::rotate.
void ParticleEmitter::randomize_rotation() {
    _rotation = glm::mat4(1.0f);
    const float u = unit();
    const glm::vec3 axis = around(rotation_axis, rotation_axis_var);
    if (glm::length(axis) <= 0.01f) return;
    const auto angle = static_cast<float>(rotation_angle_min + (rotation_angle_max - rotation_angle_min) * u);
    _rotation = glm::rotate(glm::mat4(1.0f), angle * k_degrees_to_radians, axis);
}

glm::vec3 ParticleEmitter::sample_shape_position(int32_t which) const {
    glm::vec3 p(0.0f);
    switch (which) {
        case ParticleJsonModel::SHAPE_SPHERE: p = static_cast<float>(sphere_radius) * in_ball(false); break;
        case ParticleJsonModel::SHAPE_HEMISPHERE: p = static_cast<float>(hemisphere_radius) * in_ball(true); break;
        // Points in a cone with its apex at the origin, opening along +z. u0 scales both the disc
        // and the height, so radial distance over height stays within tan of the half-angle.
        // Example: angle 90, radius 2 and u0 0.5 give t 1, a disc of radius 1 and z 1.
        case ParticleJsonModel::SHAPE_CONE: {
            const float u0 = unit();
            const auto t = static_cast<float>(std::tan(cone_angle * 0.5 / 180.0 * M_PI));
            const glm::vec2 d = in_disc();
            const auto r = static_cast<float>(cone_radius);
            p = {r * u0 * d.x, r * u0 * d.y, r / t * u0};
            break;
        }
        // A uniform disc of the radius, with z drawn from -height to +height around the centre.
        case ParticleJsonModel::SHAPE_CYLINDER: {
            const glm::vec2 d = in_disc();
            p = {static_cast<float>(cylinder_radius) * d.x, static_cast<float>(cylinder_radius) * d.y,
                 static_cast<float>(cylinder_height) * signed_unit()};
            break;
        }
        // q is the inner radius as a fraction of the outer; a zero outer radius gives q 0 and only
        // the origin.
        case ParticleJsonModel::SHAPE_CIRCLE: {
            const auto outer = static_cast<float>(circle_out_radius);
            const float q = outer > 0 ? static_cast<float>(circle_in_radius) / outer : 0.0f;
            // Thin rings put every point on the outer circle: q above 0.9, or a width under 20
            // with q above 0.5. For example, outer 30 and inner 20 give width 10 and q 0.67.
            // Otherwise disc points nearer than q are redrawn, so points fall between the two
            // radii.
            if (q > 0.9f || (circle_out_radius - circle_in_radius < 20 && q > 0.5f)) {
                const float x = signed_unit();
                const float y = std::sqrt(1.0f - x * x);
                p = outer * glm::vec3(x, signed_unit() > 0 ? y : -y, 0);
            } else {
                for (;;) {
                    const glm::vec2 d = in_disc();
                    if (glm::length(d) >= q) {
                        p = outer * glm::vec3(d, 0);
                        break;
                    }
                }
            }
            break;
        }
        case ParticleJsonModel::SHAPE_MESH: {
            // A null render_data or an empty point list leaves the point at the origin; otherwise
            // one stored point is picked at random and scaled.
            if (render_data && !render_data->mesh_points.empty()) {
                const auto& points = render_data->mesh_points;
                p = points[particle_random() % points.size()] * static_cast<float>(mesh_scale);
            }
            break;
        }
        default:
            p = {static_cast<float>(box_x) * signed_unit(), static_cast<float>(box_y) * signed_unit(),
                 static_cast<float>(box_z) * signed_unit()};
            break;
    }
    // The stretch scales each axis separately after sampling, so a sphere with stretch (1, 2, 1)
    // becomes an ellipsoid.
    return p * shape_stretch;
}

glm::vec3 ParticleEmitter::direction(int32_t mode, const glm::vec3& base, const glm::vec3& variance,
                                     const glm::vec3& offset, const glm::mat4& camera_to_owner) const {
    // In shape mode the result points along the offset from the emitter centre. Its length is the
    // base length plus up to the variance length either way, negated when the base components sum
    // below zero. Example: base (0, 0, -2) with variance (0, 0, 0.5) gives -2.5 to -1.5, pointing
    // inward.
    if (mode == ParticleJsonModel::MODE_SHAPE) {
        const float distance = glm::length(offset);
        // An offset under 0.001 has no usable direction, so the axis-style draw is used instead.
        if (distance < 0.001f) return around(base, variance);
        const float sign = base.x + base.y + base.z < 0 ? -1.0f : 1.0f;
        const float speed = sign * glm::length(base) + glm::length(variance) * signed_unit();
        return offset / distance * speed;
    }
    const glm::vec3 v = around(base, variance);
    // Axis mode returns the jittered base as it is; camera mode treats it as a camera-space vector
    // and maps it into owner space.
    if (mode != ParticleJsonModel::MODE_CAMERA) return v;
    const int32_t imu = render_data ? render_data->imu_type : 0;
    // imu_type 1 keeps the vector, 0 maps (x, y, z) to (x, z, -y), and any other value yields
    // zero. A null render_data counts as 0.
    const glm::vec3 turned = imu == 1 ? v : imu == 0 ? glm::vec3(v.x, v.z, -v.y) : glm::vec3(0.0f);
    // With w set to 0, only the matrix's rotation and scale act and the translation is dropped.
    return glm::vec3(camera_to_owner * glm::vec4(turned, 0.0f));
}

void ParticleEmitter::emit(uint32_t count, uint32_t& live, Particle* particles) {
    if (!render_data) return;
    glm::mat4 camera_to_owner(1.0f);
    if (velocity_mode == ParticleJsonModel::MODE_CAMERA || acceleration_mode == ParticleJsonModel::MODE_CAMERA) {
        if (!has_matrices()) return;
        // The inverse of view times model maps camera space back into the owner's space. It is
        // computed only when a mode needs it, so the matrices are required only then.
        camera_to_owner = glm::inverse(_model) * glm::inverse(_view);
    }
    const ParticleRenderData& r = *render_data;
    // The rotation applies only when an angle bound lies beyond 0.1 degrees; it is the _rotation
    // last drawn by randomize_rotation.
    const bool rotated = rotation_angle_min < -0.1 || rotation_angle_min > 0.1 || rotation_angle_max < -0.1 ||
                         rotation_angle_max > 0.1;
    for (uint32_t n = 0; n < count; ++n) {
        // Writes at the running live index, so new particles follow those already alive.
        Particle& p = particles[live];
        p.id = particle_random();
        p.has_birth_sub_systems = 0;
        p.color_start = around(r.color_start, r.color_start_var);
        p.color_mid = around(r.color_mid, r.color_mid_var);
        p.color_end = around(r.color_end, r.color_end_var);
        p.color = p.color_start;
        p.life_total = p.life_remaining = draw_life(r.life_time_min, r.life_time_max);
        p.size_start = in_range(r.size_start_min, r.size_start_max);
        p.size = p.size_start;
        p.size_end = in_range(r.size_end_min, r.size_end_max);
        p.spin_speed = in_range(r.spin_angle_min, r.spin_angle_max);
        // The start angle is a random fraction of one second's spin.
        p.spin_angle = p.spin_speed * unit();
        p.rotation_axis_speed = in_range(r.rotation_axis_angle_min, r.rotation_axis_angle_max);
        glm::vec3 at = sample_shape_position(shape);
        if (rotated) at = glm::vec3(_rotation * glm::vec4(at, 1.0f));
        p.position = at + position;
        // offset is the rotated shape point, the particle's place relative to the emitter centre,
        // along which shape-mode directions point.
        const glm::vec3 offset = p.position - position;
        p.velocity = direction(velocity_mode, r.velocity, r.velocity_var, offset, camera_to_owner);
        p.acceleration = direction(acceleration_mode, r.acceleration, r.acceleration_var, offset, camera_to_owner);
        p.rotation_axis = around(r.rotation_axis, r.rotation_axis_var);
        // A frame_random_offset of 0 gives frame 0; a value n picks a start frame from 0 to n - 1.
        p.frame = r.frame_random_offset < 1 ? 0 : particle_random() % r.frame_random_offset;
        p.frame_time = 0;
        ++live;
    }
}

}  // namespace ae
