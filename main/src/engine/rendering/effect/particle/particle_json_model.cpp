/*
 * Fills a ParticleJsonModel from a cJSON tree. parse reads the top-level keys, then passes the
 * material, particle, emission, render and subEmitter objects to their own readers, and finally
 * scales the six colour fields from 0–255 to 0–1. Each reader leaves a field unchanged when its
 * member is absent or of the wrong type. It logs and keeps the old value when a number is out of
 * range, so the values a record holds before parse act as its defaults. Sub-emitter lists hold
 * shared records parsed recursively, and copying a ParticleSubEmitters copies every record.
 */
#include "engine/rendering/effect/particle/particle_json_model.h"

#include <cJSON.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Lives in whole milliseconds; the emitter turns them into 64-bit integers.
constexpr double k_max_life_ms = 1e8;
// Frame durations are whole milliseconds in 64 bits; doubles stay exact up to here.
constexpr double k_max_frame_duration_ms = 9007199254740992.0;

// cJSON_GetObjectItem matches keys without regard to case and returns null for a missing key or a
// null object, which every reader below treats as absent.
const cJSON* member(const cJSON* object, const char* key) { return cJSON_GetObjectItem(object, key); }

// JSON numbers far outside float range would make the narrowing undefined; they saturate instead.
float to_float(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// Members that hold no number count as absent: text or objects are no usable count.
bool read_int(const cJSON* object, const char* key, int32_t& value) {
    const cJSON* item = member(object, key);
    if (!cJSON_IsNumber(item)) return false;
    value = item->valueint;  // the library truncates toward zero and saturates at the int range
    return true;
}

// Same type test as read_int, but keeps the full double.
bool read_number(const cJSON* object, const char* key, double& value) {
    const cJSON* item = member(object, key);
    if (!cJSON_IsNumber(item)) return false;
    value = item->valuedouble;
    return true;
}

// Null for an absent member and for one that holds no string.
const char* read_text(const cJSON* object, const char* key) {
    const cJSON* item = member(object, key);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

// Absent and non-string members both become the empty string, which callers treat as not given.
std::string read_text_or_empty(const cJSON* object, const char* key) {
    const char* text = read_text(object, key);
    return text ? text : "";
}

// Present members that hold no string give zeros; absent ones leave the value.
bool read_vec4(const cJSON* object, const char* key, glm::vec4& value) {
    // Returns true for any present member, so a caller's fallback runs only when the key is
    // missing: a colorMid given as a number becomes zero rather than a copy of colorStart.
    const cJSON* item = member(object, key);
    if (!item) return false;
    value = cJSON_IsString(item) ? string_to_vec4(item->valuestring).to_glm() : glm::vec4(0);
    return true;
}

void read_vec3(const cJSON* object, const char* key, glm::vec3& value) {
    const cJSON* item = member(object, key);
    if (item) value = cJSON_IsString(item) ? string_to_vec3(item->valuestring).to_glm() : glm::vec3(0);
}

// Unlike read_vec3, a present member that is not a string leaves the value alone.
void read_vec3_if_text(const cJSON* object, const char* key, glm::vec3& value) {
    if (const char* text = read_text(object, key)) value = string_to_vec3(text).to_glm();
}

void read_flag(const cJSON* object, const char* key, bool& value) {
    int32_t number = 0;
    if (!read_int(object, key, number)) return;
    // Only 0 and 1 are accepted; values such as 2 or -1 are logged and the flag keeps its value.
    if (number == 0 || number == 1) {
        value = number == 1;
    } else {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: %s should be 0 or 1!\n", key);
    }
}

// A count of at least 1; an absent one is reported as well, since the atlas needs all three.
void read_positive_count(const cJSON* object, const char* key, int32_t limit, int32_t& value) {
    int32_t number = 0;
    // Only 1 through limit is stored. A frameCount of 0, for example, is logged and the previous
    // count stays.
    if (!read_int(object, key, number) || number <= 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: %s should be larger than 0!\n", key);
    } else if (number > limit) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: %s should be at most %d!\n", key, limit);
    } else {
        value = number;
    }
}

void read_positive(const cJSON* object, const char* key, double limit, float& value) {
    double number = 0;
    // Absent members are silent here. Values at or below zero or above the limit are logged and
    // ignored, and the rest are narrowed through to_float.
    if (!read_number(object, key, number)) return;
    if (number <= 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: %s should be larger than 0!\n", key);
    } else if (number > limit) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: %s should be at most %.0f!\n", key, limit);
    } else {
        value = to_float(number);
    }
}

void read_positive_range(const cJSON* object, const char* min_key, const char* max_key, double limit, float& min,
                         float& max) {
    read_positive(object, min_key, limit, min);
    read_positive(object, max_key, limit, max);
    // The order check runs after both reads, against whatever each field then holds: min 5 with
    // max 3 leaves both at 3.
    if (min > max) min = max;
}

template <class T>
void read_ordered_range(const cJSON* object, const char* min_key, const char* max_key, T& min, T& max) {
    double number = 0;
    // Values of any sign are allowed. They pass through to_float so that doubles beyond float
    // range saturate before conversion to T; if max ends below min, min is lowered to it.
    if (read_number(object, min_key, number)) min = static_cast<T>(to_float(number));
    if (read_number(object, max_key, number)) max = static_cast<T>(to_float(number));
    if (max < min) min = max;
}

void read_abs(const cJSON* object, const char* key, double& value) {
    double number = 0;
    // Shape sizes take the absolute value, so -3 and 3 give the same radius.
    if (read_number(object, key, number)) value = std::fabs(number);
}

// Index of `text` in `names`, or -1; names match exactly.
template <size_t N>
int find_name(const char* text, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        // strcmp makes name matching case-sensitive, unlike cJSON's key lookup.
        if (std::strcmp(text, names[i]) == 0) return static_cast<int>(i);
    }
    return -1;
}

// A name's position in its table is the code stored in the field.
constexpr const char* k_blend_modes[] = {"none", "alpha", "additive", "multiply", "screen", "custom"};
constexpr const char* k_blend_factors[] = {"zero", "one", "srcColor", "oneMinusSrcColor", "srcAlpha",
                                           "oneMinusSrcAlpha"};
constexpr const char* k_shapes[] = {"box", "sphere", "hemisphere", "cone", "cylinder", "circle", "mesh"};
constexpr const char* k_direction_modes[] = {"axis", "shape", "camera"};
constexpr const char* k_billboards[] = {"none", "billboard", "horizontalBillboard", "verticalBillboard"};
constexpr const char* k_stretches[] = {"position", "speed", "constant"};

// Reads a mode name; names outside the table give `fallback`, or leave the value when it is -1.
// Members that hold no string are unusable and leave the value too.
template <size_t N>
void read_mode(const cJSON* object, const char* key, const char* const (&names)[N], int fallback, int32_t& value) {
    const char* text = read_text(object, key);
    if (!text) return;
    const int found = find_name(text, names);
    if (found >= 0) {
        value = found;
    } else if (fallback >= 0) {
        value = fallback;
    }
}

}  // namespace

// Starts from an empty vector and then assigns, so copy construction and copy assignment share one
// deep copy.
ParticleSubEmitters::ParticleSubEmitters(const ParticleSubEmitters& other) : vector() { *this = other; }

ParticleSubEmitters& ParticleSubEmitters::operator=(const ParticleSubEmitters& other) {
    if (this == &other) return *this;
    std::vector<std::shared_ptr<ParticleJsonModel>> copies;
    copies.reserve(other.size());
    // Each record is copied into a new shared object, so a copy and its original never share
    // records.
    for (const auto& record : other) copies.push_back(std::make_shared<ParticleJsonModel>(*record));
    // The copies are built first and moved in at the end, so a throw while copying leaves this
    // list unchanged.
    std::vector<std::shared_ptr<ParticleJsonModel>>::operator=(std::move(copies));
    return *this;
}

int32_t ParticleJsonModel::blend_factor_from_name(const char* name) {
    // A null name, or one outside the factor table, gives index 1, "one".
    const int found = name ? find_name(name, k_blend_factors) : -1;
    return found >= 0 ? found : 1;
}

void ParticleJsonModel::parse(const cJSON* object) {
    // A null object leaves the record unchanged.
    if (!object) return;
    if (const char* text = read_text(object, "name")) name = text;
    int32_t count = 0;
    if (read_int(object, "particleCountMax", count)) {
        // Negative counts and counts above k_max_particle_count are logged and leave the old
        // maximum.
        if (count < 0) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: particleCountMax should be larger than -1!\n");
        } else if (count > k_max_particle_count) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: particleCountMax should be at most %d!\n",
                   k_max_particle_count);
        } else {
            particle_count_max = count;
        }
    }
    read_flag(object, "useGLPoints", use_gl_points);
    // Checked after useGLPoints is read because point rendering is exempt; parse only ever raises
    // wide_indices to 1.
    if (particle_count_max > k_max_narrow_particle_count && !use_gl_points) wide_indices = 1;
    read_flag(object, "shaderEffect", shader_effect);
    const cJSON* block = member(object, "material");
    // Each block is read only when it is a JSON object; a block of any other type is skipped
    // whole.
    if (cJSON_IsObject(block)) parse_material(block);
    block = member(object, "particle");
    if (cJSON_IsObject(block)) parse_particle(block);
    block = member(object, "emission");
    if (cJSON_IsObject(block)) parse_emission(block);
    block = member(object, "render");
    if (cJSON_IsObject(block)) parse_render(block);
    block = member(object, "subEmitter");
    if (cJSON_IsObject(block)) parse_sub_emitters(block);
    // Runs after every block on the fields as they then stand, so colours the JSON left unset are
    // divided too, and a second parse of the same record divides them again. Example: 255 becomes
    // 1.0 and 128 about 0.502.
    for (glm::vec4* colour : {&color_start, &color_start_var, &color_mid, &color_mid_var, &color_end, &color_end_var}) {
        *colour /= 255.0f;
    }
}

void ParticleJsonModel::parse_material(const cJSON* block) {
    if (const char* mode = read_text(block, "blendMode")) {
        const int found = find_name(mode, k_blend_modes);
        // An unknown mode name falls back to additive. A missing or non-string blendMode leaves
        // the mode and its custom factors as they were.
        blend_mode = found >= 0 ? found : BLEND_ADDITIVE;
        if (blend_mode == BLEND_CUSTOM) {
            const cJSON* config = member(block, "blendCustomConfig");
            if (cJSON_IsObject(config)) {
                if (const char* f = read_text(config, "srcRGBConfig")) blend_src_rgb = blend_factor_from_name(f);
                if (const char* f = read_text(config, "dstRGBConfig")) blend_dst_rgb = blend_factor_from_name(f);
                const cJSON* src_alpha = member(config, "srcAlphaConfig");
                const cJSON* dst_alpha = member(config, "dstAlphaConfig");
                // Separate alpha needs both alpha members present. cJSON_GetStringValue gives null
                // for a non-string member, which blend_factor_from_name turns into factor 1.
                separate_alpha = src_alpha && dst_alpha;
                if (separate_alpha) {
                    blend_src_alpha = blend_factor_from_name(cJSON_GetStringValue(src_alpha));
                    blend_dst_alpha = blend_factor_from_name(cJSON_GetStringValue(dst_alpha));
                }
            } else {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
                       "particle blendMode set with error: no blendCustoMConfig found in custom blend\n");
            }
        }
    }
    // frame_count is unsigned, so it passes through a signed temporary that is bounded by
    // k_max_frame_count.
    int32_t frames = static_cast<int32_t>(frame_count);
    read_positive_count(block, "frameCount", static_cast<int32_t>(k_max_frame_count), frames);
    frame_count = static_cast<uint32_t>(frames);
    // Columns and rows only bound the atlas listing, which stops at the frame count.
    read_positive_count(block, "frameColums", INT32_MAX, frame_columns);
    read_positive_count(block, "frameRows", INT32_MAX, frame_rows);
    int32_t offset = 0;
    // A negative offset becomes a huge unsigned value and fails the bound: -1 gives 4294967295, so
    // the old offset stays. An offset equal to frame_count passes.
    if (read_int(block, "frameRandomOffset", offset) && static_cast<uint32_t>(offset) <= frame_count) {
        frame_random_offset = static_cast<uint32_t>(offset);
    }
    read_flag(block, "frameAnimated", frame_animated);
    read_flag(block, "frameLoop", frame_loop);
    double duration = 0;
    if (read_number(block, "frameDuration", duration)) {
        // Only magnitudes under 2^53 are kept, then truncated toward zero into int64, so 2.9
        // becomes 2.
        if (std::fabs(duration) < k_max_frame_duration_ms) {
            frame_duration = static_cast<int64_t>(duration);
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: frameDuration out of range!\n");
        }
    }
    texture_name = read_text_or_empty(block, "textureName");
    // Without a texture name, the sampler, material, texture path and shader fields keep their
    // previous values.
    if (texture_name.empty()) return;
    // An empty string in any of these members counts as missing and takes the default.
    const auto text_or = [block](const char* key, const std::string& fallback) {
        std::string text = read_text_or_empty(block, key);
        return text.empty() ? fallback : text;
    };
    texture_sampler_name = text_or("textureShaderName", "uDiffuseTexture");
    material_name = text_or("materialName", texture_name);
    texture_path = text_or("texturePath", "res/texture/");
    shader_name = text_or("shaderName", "particle-gles");
    shader_path = text_or("shaderPath", "res/shader/");
}

void ParticleJsonModel::parse_particle(const cJSON* block) {
    read_positive_range(block, "sizeStartMin", "sizeStartMax", FLT_MAX, size_start_min, size_start_max);
    read_positive_range(block, "sizeEndMin", "sizeEndMax", FLT_MAX, size_end_min, size_end_max);
    // Sizes may be any positive float; lifetimes are capped at k_max_life_ms.
    read_positive_range(block, "lifeTimeMin", "lifeTimeMax", k_max_life_ms, life_time_min, life_time_max);
    read_vec4(block, "colorStart", color_start);
    read_vec4(block, "colorStartVar", color_start_var);
    // colorMid and its variance copy the start values only when their members are missing
    // entirely. This must follow the start reads so that it copies the parsed start colour.
    if (!read_vec4(block, "colorMid", color_mid)) color_mid = color_start;
    if (!read_vec4(block, "colorMidVar", color_mid_var)) color_mid_var = color_start_var;
    read_vec4(block, "colorEnd", color_end);
    read_vec4(block, "colorEndVar", color_end_var);
    // A present vector member that is not a string sets the field to zero.
    read_vec3(block, "velocity", velocity);
    read_vec3(block, "velocityVar", velocity_var);
    read_vec3(block, "acceleration", acceleration);
    read_vec3(block, "accelerationVar", acceleration_var);
    read_ordered_range(block, "spinAngleMin", "spinAngleMax", spin_angle_min, spin_angle_max);
    read_ordered_range(block, "rotationAxisAngleMin", "rotationAxisAngleMax", rotation_axis_angle_min,
                       rotation_axis_angle_max);
    read_vec3(block, "rotationAxis", rotation_axis);
    read_vec3(block, "rotationAxisVar", rotation_axis_var);
}

void ParticleJsonModel::parse_shape(const cJSON* shape_name, const cJSON* params) {
    // A shape named by no string is unusable; the parameters then stay as they are too.
    if (!cJSON_IsString(shape_name)) return;
    const int found = find_name(shape_name->valuestring, k_shapes);
    // An unknown shape name falls back to box, whose parameters are then looked up under "box".
    emitter_shape = found >= 0 ? found : SHAPE_BOX;
    // Parameters sit in a sub-object named after the shape; without it, every shape field keeps
    // its value.
    const cJSON* p = member(params, k_shapes[emitter_shape]);
    if (!p) return;
    switch (emitter_shape) {
        case SHAPE_BOX: {
            // The lengths start from 0, so a length missing from the box object resets that axis
            // to 0 rather than keeping the old value.
            double lengths[3] = {0, 0, 0};
            const char* keys[3] = {"boxLengthX", "boxLengthY", "boxLengthZ"};
            for (int i = 0; i < 3; ++i) read_abs(p, keys[i], lengths[i]);
            box_length_x = lengths[0];
            box_length_y = lengths[1];
            box_length_z = lengths[2];
            break;
        }
        case SHAPE_SPHERE: read_abs(p, "sphereRadius", sphere_radius); break;
        case SHAPE_HEMISPHERE: read_abs(p, "hemisphereRadius", hemisphere_radius); break;
        case SHAPE_CONE:
            read_abs(p, "coneRadius", cone_radius);
            // Clamped only when coneAngle is present: 200 becomes 179 and 0 becomes 1. The emitter
            // divides by the tangent of the half-angle, which a zero angle would make zero.
            if (member(p, "coneAngle")) {
                read_abs(p, "coneAngle", cone_angle);
                if (cone_angle >= 180) cone_angle = 179;
                if (cone_angle == 0) cone_angle = 1;
            }
            break;
        case SHAPE_CYLINDER:
            read_abs(p, "cylinderRadius", cylinder_radius);
            read_abs(p, "cylinderHeight", cylinder_height);
            break;
        case SHAPE_CIRCLE:
            read_abs(p, "circleOutRadius", circle_out_radius);
            read_abs(p, "circleInRadius", circle_in_radius);
            // Swapped so that the inner radius never exceeds the outer: in 10 with out 4 ends as
            // in 4, out 10.
            if (circle_in_radius > circle_out_radius) std::swap(circle_in_radius, circle_out_radius);
            break;
        // Reached by the mesh shape and by any code that the cases above do not name.
        default:
            read_abs(p, "meshScale", mesh_scale);
            if (const char* text = read_text(p, "meshName")) mesh_name = text;
            break;
    }
}

void ParticleJsonModel::parse_emission(const cJSON* block) {
    const cJSON* shape_name = member(block, "emitterShape");
    const cJSON* shape_params = member(block, "emitterShapeParam");
    // The shape is parsed only when both its name and its parameter object are present.
    if (shape_name && shape_params) parse_shape(shape_name, shape_params);
    read_vec3_if_text(block, "emitterShapeStrectchScale", emitter_shape_stretch);
    double rate = 0;
    if (read_number(block, "emissionRate", rate)) {
        // A negative rate is logged and ignored. Zero is kept, and the emitter's setter then gives
        // it a 1000 ms interval.
        if (rate < 0) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: emissionRate should be larger than -1!\n");
        } else {
            emission_rate = to_float(rate);
        }
    }
    // read_int writes straight into emission_loop. A count of 0 is raised to 1, while negative
    // counts stay and mean endless cycles.
    if (read_int(block, "emissionLoop", emission_loop) && emission_loop == 0) emission_loop = 1;
    int32_t duration = 0;
    if (read_int(block, "emissionDuration", duration)) {
        // Durations of 0 or below are logged, and the previous duration stays.
        if (duration > 0) {
            emission_duration = duration;
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: emissionDuration should be larger than 0!\n");
        }
    }
    // The emitter keeps idle times unsigned and adds them to the duration: a negative one would
    // wrap the cycle round.
    for (auto [key, field] : {std::pair<const char*, int32_t*>{"emissionIdleDuration", &idle_duration},
                              std::pair<const char*, int32_t*>{"emissionIdleDurationVar", &idle_duration_var}}) {
        int32_t idle = 0;
        if (!read_int(block, key, idle)) continue;
        if (idle >= 0) {
            *field = idle;
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "json parameter error: %s should be larger than -1!\n", key);
        }
    }
    // With fallback -1, an unknown direction mode name leaves the mode unchanged.
    read_mode(block, "emissionVelocityMode", k_direction_modes, -1, velocity_mode);
    read_mode(block, "emissionAccelecationMode", k_direction_modes, -1, acceleration_mode);
    read_vec3(block, "emitterPosition", emitter_position);
    read_ordered_range(block, "emitterRotationAxisAngleMin", "emitterRotationAxisAngleMax",
                       emitter_rotation_angle_min, emitter_rotation_angle_max);
    read_vec3(block, "emitterRotationAxis", emitter_rotation_axis);
    read_vec3(block, "emitterRotationAxisVar", emitter_rotation_axis_var);
}

void ParticleJsonModel::parse_render(const cJSON* block) {
    // Any integer is stored; in camera mode the emitter uses 1 and 0, and other values give a zero
    // direction.
    read_int(block, "imuType", imu_type);
    // An unknown billboard name falls back to BILLBOARD, while an unknown stretch name leaves
    // stretch_type as it is.
    read_mode(block, "billboardType", k_billboards, BILLBOARD, billboard_type);
    read_vec3_if_text(block, "stretchScale", stretch_scale);
    read_mode(block, "stretchType", k_stretches, -1, stretch_type);
    read_int(block, "spinAlignToSpeedDirection", spin_align);
}

void ParticleJsonModel::parse_sub_emitters(const cJSON* block) {
    // Records are appended, so parsing into a record that already holds sub-emitters adds to its
    // lists rather than replacing them.
    const std::pair<const char*, ParticleSubEmitters*> lists[] = {
        {"birth", &birth_sub_emitters}, {"collision", &collision_sub_emitters}, {"deadth", &death_sub_emitters}};
    for (const auto& [key, list] : lists) {
        const cJSON* array = member(block, key);
        if (!cJSON_IsArray(array)) continue;
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, array) {
            // Array elements that are not objects are skipped.
            if (!cJSON_IsObject(element)) continue;
            // Each sub-emitter starts from a fresh record's defaults, not from the parent's
            // values, and is parsed recursively, so nested subEmitter blocks are read too.
            auto record = std::make_shared<ParticleJsonModel>();
            record->parse(element);
            list->push_back(std::move(record));
        }
    }
}

}  // namespace ae
