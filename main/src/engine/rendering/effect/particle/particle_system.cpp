/*
 * Runs one particle system. Construction reads a settings record, either from a JSON file or as
 * given. init then sizes the particle slots and quad index data and sets up the render data,
 * material and emitter. update advances time, emits by rate, and moves, colours and retires
 * particles, which live packed in the first live-count slots. Particles can start sub-systems from
 * the record's nested records at birth or death; the parent holds them in per-kind lists, updates
 * and draws them, and drops them when they finish.
 */
#include "engine/rendering/effect/particle/particle_system.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/utils/file_utils.h"
#include "engine/log/log.h"
#include "engine/rendering/effect/particle/particle_json_model.h"
#include "engine/rendering/effect/particle/particle_render_data.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/particle_component.h"

namespace ae {

// Shared by every system and sub-system: each update adds its tick, and the update that brings the
// sum to at least k_min_step_ms steps with the whole sum and then clears it.
int32_t ParticleSystem::_s_step_accumulator = 0;
double ParticleSystem::_s_effect_time = 0;

namespace {

constexpr float k_degrees_to_radians = 0.017453292f;

// Cycles the emitter has completed by `elapsed`; 0 for an emitter without a cycle.
uint64_t completed_cycles(const ParticleEmitter& emitter, uint64_t elapsed) {
    // Example: emission 100 ms and idle 50 ms give a 150 ms cycle; at 400 ms elapsed, two cycles
    // are complete.
    const uint64_t cycle = uint64_t(emitter.emission_duration) + emitter.idle_duration;
    return cycle == 0 ? 0 : elapsed / cycle;
}

bool has_cycles_left(const ParticleEmitter& emitter, uint64_t elapsed) {
    // A negative loop count never runs out; a loop count of 0 has no cycles left from the start.
    return emitter.loop_count < 0 || completed_cycles(emitter, elapsed) < uint64_t(emitter.loop_count);
}

}  // namespace

void ParticleSystem::reset_shared_state() {
    _s_step_accumulator = 0;
    _s_effect_time = 0;
}

ParticleSystem::ParticleSystem(ParticleComponent* owner, const std::string& settings_path, const void*)
    : _owner(owner) {
    std::string text;
    read_file_to_string(settings_path.c_str(), text);
    // On a parse failure init never runs, so no emitter, slots or material are made by this
    // constructor.
    cJSON* tree = cJSON_ParseWithLength(text.data(), text.size());
    if (!tree) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "JSON File Error\n");
        return;
    }
    ParticleJsonModel settings;
    // The reader logs bad values and keeps defaults; the tree is freed before init, which works
    // from the parsed record.
    settings.parse(tree);
    cJSON_Delete(tree);
    init(&settings);
}

ParticleSystem::ParticleSystem(ParticleComponent* owner, const ParticleJsonModel& settings) : _owner(owner) {
    init(&settings);
}

ParticleSystem::~ParticleSystem() { _loaded = false; }

void ParticleSystem::init(const ParticleJsonModel* s) {
    if (!s) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Particle Setting File Load Error\n");
        _loaded = false;
        return;
    }
    // A deep copy: the sub-emitter records are copied too, so sub-systems are built from this
    // system's own records.
    _settings = std::make_unique<ParticleJsonModel>(*s);
    // Records made in code skip the reader's range check.
    const int32_t count = std::clamp(s->particle_count_max, 0, ParticleJsonModel::k_max_particle_count);
    // Example: 250,000 is used as 100,000, and -5 as 0.
    if (count != s->particle_count_max) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "particle count %d outside 0..%d, %d used\n", s->particle_count_max,
               ParticleJsonModel::k_max_particle_count, count);
    }
    // Capacity is fixed here; set_particle_count_max can later move the emitting limit only within
    // it.
    _particle_count_max = _particle_capacity = static_cast<uint32_t>(count);
    _use_gl_points = s->use_gl_points;
    _render_data = std::make_unique<ParticleRenderData>();
    _emitter = std::make_unique<ParticleEmitter>();
    _emitter->render_data = _render_data.get();
    _particles = std::make_unique<Particle[]>(_particle_capacity);
    _live_count = 0;
    _index_data.clear();
    _wide_indices = 0;
    if (!_use_gl_points) {
        // Four vertices a particle outgrow 16-bit indices above the narrow count, whatever the
        // record says.
        _wide_indices = s->wide_indices == 1 || count > ParticleJsonModel::k_max_narrow_particle_count ? 1 : 0;
        const size_t index_bytes = _wide_indices ? 4 : 2;
        _index_data.resize(size_t(_particle_capacity) * 6 * index_bytes);
        for (uint32_t i = 0; i < _particle_capacity; ++i) {
            const uint32_t b = 4 * i;
            // Two triangles over the quad's four vertices share the edge between vertices 1 and 2:
            // slot 2 has base 8 and gives 8, 9, 10, 9, 11, 10.
            const uint32_t quad[6] = {b, b + 1, b + 2, b + 1, b + 3, b + 2};
            for (int k = 0; k < 6; ++k) {
                uint8_t* at = &_index_data[(size_t(i) * 6 + k) * index_bytes];
                if (_wide_indices) {
                    std::memcpy(at, &quad[k], 4);
                } else {
                    const auto narrow = static_cast<uint16_t>(quad[k]);
                    std::memcpy(at, &narrow, 2);
                }
            }
        }
    }
    _shader_effect = s->shader_effect;
    _render_data->init(*s);
    if (!_mesh) _mesh = std::make_shared<NyxaMesh>();
    _material = _render_data->get_material();
    // A missing material, as with no texture name, leaves the system unloaded, with its emitter
    // not initialised and its name unset.
    if (!_material) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Particle Material Load Error\n");
        _loaded = false;
        return;
    }
    _emitter->init(*s);
    _name = s->name;
    _loaded = true;
}

bool ParticleSystem::is_owner_visible() const {
    const Entity* entity = _owner ? _owner->get_entity() : nullptr;
    return !entity || entity->is_visible_in_hierarchy();
}

glm::mat4 ParticleSystem::owner_world_matrix() const {
    const Entity* entity = _owner ? _owner->get_entity() : nullptr;
    return entity ? entity->get_world_matrix() : glm::mat4(1.0f);
}

void ParticleSystem::set_particle_count_max(uint32_t count) {
    // Only the emitting limit changes: live particles above a lowered limit keep living, and new
    // ones are born only once the live count falls below it.
    if (count > _particle_capacity) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "particle count %u above the %u slots of %s\n", count, _particle_capacity,
               _name.c_str());
        return;
    }
    _particle_count_max = count;
}

void ParticleSystem::emit_into_free_slots(double count) {
    // Example: a limit of 200, 195 live and a count of 12.0 give 5 new particles; at or above the
    // limit, none are born.
    const uint32_t free = _particle_count_max > _live_count ? _particle_count_max - _live_count : 0;
    const auto n = static_cast<uint32_t>(std::min(count, double(free)));
    const uint32_t first = _live_count;
    // The slots from first up to the live count after emit hold the newly born particles.
    _emitter->emit(n, _live_count, _particles.get());
    if (!_settings || _settings->birth_sub_emitters.empty()) return;
    for (uint32_t i = first; i < _live_count; ++i) {
        // The mark lets the particle's death remove the sub-systems that follow it.
        _particles[i].has_birth_sub_systems = 1;
        start_birth_sub_systems(_particles[i]);
    }
}

void ParticleSystem::emit_particles(int32_t count) {
    // A negative count, a shader effect or a construction without an emitter emits nothing.
    if (count < 0 || _shader_effect || !_emitter) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "particle emitter init error\n");
        return;
    }
    emit_into_free_slots(count);
}

void ParticleSystem::update(uint32_t a) {
    if (_shader_effect || !is_owner_visible() || !_emitter) return;
    ParticleEmitter& emitter = *_emitter;
    _elapsed += a;
    const uint64_t cycle = uint64_t(emitter.emission_duration) + emitter.idle_duration;
    const uint64_t phase = cycle == 0 ? _elapsed : _elapsed % cycle;
    const bool emitting = phase < emitter.emission_duration;
    // Each cycle starts with a new emitter rotation.
    if (!emitting || (phase <= a && emitter.idle_duration <= 49)) emitter.randomize_rotation();
    if (!_loaded) return;

    const int64_t gathered = int64_t(_s_step_accumulator) + a;
    _s_step_accumulator = static_cast<int32_t>(std::min<int64_t>(gathered, INT32_MAX));
    // Ticks below the step length only gather; this system and its sub-systems then do nothing
    // more this tick.
    if (_s_step_accumulator < k_min_step_ms) return;
    // The step covers all the gathered time, which can include ticks added by other systems.
    const auto dt = static_cast<float>(_s_step_accumulator);
    _s_step_accumulator = 0;
    const float dts = dt * 0.001f;

    // Emission needs the emitting part of a cycle, a positive rate, the enabled flag and cycles
    // left; the carry is kept across steps that do not emit.
    if (emitting && emitter.get_emission_rate() > 0 && emitter.enabled && has_cycles_left(emitter, _elapsed)) {
        // Example: interval 5, 3 carried and a step of 16 give 19 / 5, so 3 particles are emitted
        // and 4 is carried on.
        _emission_accumulator += dt;
        const float interval = emitter.get_interval();
        const double k = std::floor(double(_emission_accumulator) / double(interval));
        // A zero interval keeps the carry; with a positive carry, k is then infinite and every
        // free slot fills.
        if (interval > 0) _emission_accumulator = std::fmod(_emission_accumulator, interval);
        if (k >= 1) emit_into_free_slots(k);
    }

    for (uint32_t i = 0; i < _live_count;) {
        Particle& p = _particles[i];
        // Lives count down in whole milliseconds; a particle with under 1 ms left dies in this
        // step.
        p.life_remaining = static_cast<int64_t>(static_cast<float>(p.life_remaining) - dt);
        if (p.life_remaining >= 1) {
            advance_particle(p, dts);
            ++i;
            continue;
        }
        // Death sub-systems start at the particle's last position, before its slot is reused.
        start_death_sub_systems(p);
        if (p.has_birth_sub_systems) {
            remove_birth_sub_systems(p.id);
            p.has_birth_sub_systems = 0;
        }
        // The last live particle takes the slot and is advanced next, in this same step.
        if (i != _live_count - 1) p = _particles[_live_count - 1];
        --_live_count;
    }
    // Sub-systems get the raw tick, not the step, and feed the same shared accumulator.
    update_sub_systems(a);
}

void ParticleSystem::advance_particle(Particle& p, float dts) {
    const glm::vec3& axis = p.rotation_axis;
    // Velocity and acceleration turn about the particle's axis at rotation_axis_speed degrees per
    // second; an axis whose components sum to 0 skips the turn.
    if (p.rotation_axis_speed != 0 && axis.x + axis.y + axis.z != 0) {
        const glm::mat4 turn =
            glm::rotate(glm::mat4(1.0f), dts * p.rotation_axis_speed * k_degrees_to_radians, axis);
        p.velocity = glm::vec3(turn * glm::vec4(p.velocity, 0.0f));
        p.acceleration = glm::vec3(turn * glm::vec4(p.acceleration, 0.0f));
    }
    // Velocity is updated first, so the position moves with this step's new velocity.
    p.velocity += dts * p.acceleration;
    p.position += dts * p.velocity;
    p.spin_angle += dts * p.spin_speed;
    // The fraction of life used: a total of 1000 ms with 250 ms left gives t = 0.75; a zero total
    // counts as fully used.
    const float t = p.life_total > 0 ? 1.0f - static_cast<float>(p.life_remaining) / static_cast<float>(p.life_total)
                                     : 1.0f;
    if (glm::length(p.color_mid) > 0) {
        // With a non-zero mid colour, the first half of life blends from start to mid and the
        // second from mid to end: t = 0.75 gives h = 1.5, halfway from mid to end.
        const float h = 2.0f * t;
        p.color = h < 1 ? p.color_start + h * (p.color_mid - p.color_start)
                        : p.color_mid + (h - 1.0f) * (p.color_end - p.color_mid);
    } else {
        p.color = p.color_start + t * (p.color_end - p.color_start);
    }
    p.size = p.size_start + t * (p.size_end - p.size_start);
    const ParticleRenderData& r = *_render_data;
    if (r.frame_animated && !_use_gl_points) {
        const uint32_t frames = r.get_frame_count();
        if (r.frame_loop) {
            p.frame_time += dts;
            // At most one frame advances per step; time past the duration carries over, and after
            // the last frame the index wraps to 0.
            if (p.frame_time >= r.get_frame_duration_seconds()) {
                p.frame_time -= r.get_frame_duration_seconds();
                if (++p.frame >= frames) p.frame = 0;
            }
        } else {
            // Frames spread evenly over the life, advancing at most one per step and stopping at
            // the last. With 4 frames, t = 0.3 on frame 0 gives 0.3 ≥ 0.25, which moves to frame
            // 1.
            p.frame_time = t - static_cast<float>(p.frame) / static_cast<float>(frames);
            if (p.frame + 1 < frames && p.frame_time >= r.get_inverse_frame_count()) ++p.frame;
        }
    }
    // Birth sub-systems follow their particle; each live particle scans the whole birth list.
    for (auto& sub : _birth) {
        if (sub->_parent_particle_id == p.id) sub->set_emitter_position(p.position);
    }
}

void ParticleSystem::start_sub_systems(const ParticleSubEmitters& records,
                                       std::vector<std::unique_ptr<ParticleSystem>>& into, const Particle& particle) {
    for (const auto& record : records) {
        // Each nested record builds a full system with the same owner, which runs its own init and
        // can fail like any other.
        auto sub = std::make_unique<ParticleSystem>(_owner, *record);
        sub->_parent_particle_id = particle.id;
        sub->set_emitter_position(particle.position);
        into.push_back(std::move(sub));
    }
}

void ParticleSystem::start_birth_sub_systems(const Particle& particle) {
    if (_settings) start_sub_systems(_settings->birth_sub_emitters, _birth, particle);
}

void ParticleSystem::start_collision_sub_systems(const Particle& particle) {
    if (_settings) start_sub_systems(_settings->collision_sub_emitters, _collision, particle);
}

void ParticleSystem::start_death_sub_systems(const Particle& particle) {
    if (_settings) start_sub_systems(_settings->death_sub_emitters, _death, particle);
}

void ParticleSystem::remove_birth_sub_systems(uint32_t particle_id) {
    // Every sub-system started by that particle is dropped at once, along with its live particles.
    _birth.erase(std::remove_if(_birth.begin(), _birth.end(),
                                [particle_id](const auto& sub) { return sub->_parent_particle_id == particle_id; }),
                 _birth.end());
}

void ParticleSystem::update_sub_systems(uint32_t a) {
    for (auto* list : {&_birth, &_collision, &_death}) {
        for (size_t i = 0; i < list->size();) {
            ParticleSystem& sub = *(*list)[i];
            // A sub-system stays while its emitter has cycles left or any of its particles lives,
            // so one with a negative loop count stays as long as its emitter exists. The check
            // runs before the update, so a finished sub-system is dropped without another update.
            const bool continues =
                (sub._emitter && has_cycles_left(*sub._emitter, sub._elapsed)) || sub._live_count > 0;
            if (!continues) {
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            sub.update(a);
            ++i;
        }
    }
}

void ParticleSystem::draw_sub_systems() {
    for (auto* list : {&_birth, &_collision, &_death}) {
        for (auto& sub : *list) sub->draw();
    }
}

void ParticleSystem::set_emitter_position(const glm::vec3& position) {
    // These setters do nothing on a system whose construction made no emitter.
    if (_emitter) _emitter->position = position;
}
void ParticleSystem::set_emitter_rotation_axis(const glm::vec3& axis) {
    if (_emitter) _emitter->rotation_axis = axis;
}
void ParticleSystem::set_emitter_rotation_axis_variance(const glm::vec3& variance) {
    if (_emitter) _emitter->rotation_axis_var = variance;
}
void ParticleSystem::set_emitter_rotation_angle_min(float degrees) {
    if (_emitter) _emitter->rotation_angle_min = degrees;
}
void ParticleSystem::set_emitter_rotation_angle_max(float degrees) {
    if (_emitter) _emitter->rotation_angle_max = degrees;
}
void ParticleSystem::set_shape_stretch_scale(const glm::vec3& scale) {
    if (_emitter) _emitter->shape_stretch = scale;
}
void ParticleSystem::set_emit_status(bool enabled) {
    if (_emitter) _emitter->enabled = enabled;
}
void ParticleSystem::set_emission_rate(float rate) {
    if (_emitter) _emitter->set_emission_rate(rate);
}
void ParticleSystem::set_particle_stretch_scale(const glm::vec3& scale) {
    // Render-data setters change the ranges that new particles draw from; live particles keep
    // their own values.
    if (_render_data) _render_data->stretch_scale = scale;
}
void ParticleSystem::set_particle_velocity(const glm::vec3& velocity) {
    if (_render_data) _render_data->velocity = velocity;
}
void ParticleSystem::set_particle_velocity_var(const glm::vec3& variance) {
    if (_render_data) _render_data->velocity_var = variance;
}
void ParticleSystem::set_particle_acceleration(const glm::vec3& acceleration) {
    if (_render_data) _render_data->acceleration = acceleration;
}
void ParticleSystem::set_particle_acceleration_var(const glm::vec3& variance) {
    if (_render_data) _render_data->acceleration_var = variance;
}
void ParticleSystem::set_particle_size(const glm::vec4& sizes) {
    // The components are, in order: start min, start max, end min, end max.
    if (!_render_data) return;
    _render_data->size_start_min = sizes[0];
    _render_data->size_start_max = sizes[1];
    _render_data->size_end_min = sizes[2];
    _render_data->size_end_max = sizes[3];
}
void ParticleSystem::set_particle_color_start(const glm::vec4& colour) {
    if (_render_data) _render_data->color_start = colour;
}
void ParticleSystem::set_particle_color_start_var(const glm::vec4& variance) {
    if (_render_data) _render_data->color_start_var = variance;
}
void ParticleSystem::set_particle_color_end(const glm::vec4& colour) {
    if (_render_data) _render_data->color_end = colour;
}
void ParticleSystem::set_particle_color_end_var(const glm::vec4& variance) {
    if (_render_data) _render_data->color_end_var = variance;
}
void ParticleSystem::set_spin_angle_min(float degrees) {
    if (_render_data) _render_data->spin_angle_min = degrees;
}
void ParticleSystem::set_spin_angle_max(float degrees) {
    if (_render_data) _render_data->spin_angle_max = degrees;
}

}  // namespace ae
