/*
 * Keeps the engine's settings as immutable typed items in a map keyed by id, guarded by one mutex,
 * with a set marking ids changed at run time. update_config parses one JSON text and walks
 * customize.render's global, effect, postprocess and filter objects for words and sizes, and
 * common for scores. Small readers check each member's type and range and keep the earlier value
 * on bad input. Getters look up the item under the lock and convert across number kinds. Setters
 * build the new item before taking the lock and swap it in; the runtime setters also mark the id.
 */
#include "engine/base/grade/ar_engine_configs.h"

#include <cJSON.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/base/grade/config_words.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Larger than any render target a phone can make; beyond it a size is a typing error, not a setting.
constexpr float kMaxConfigSize = 16384.0f;

// The member `key` of `object` when it is a string; null when absent, and null with a log line when
// present with another JSON type.
const cJSON* string_member(const cJSON* object, const char* key) {
    // cJSON_GetObjectItem matches the key case-insensitively.
    const cJSON* member = cJSON_GetObjectItem(object, key);
    if (!member) return nullptr;
    // A string node without text is treated the same as a member of the wrong type.
    if (!cJSON_IsString(member) || !member->valuestring) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "config \"%s\" is not a string, kept the earlier value\n", key);
        return nullptr;
    }
    return member;
}

// The member `key` of `object` when it is an object; null (logged when present) otherwise.
const cJSON* object_member(const cJSON* object, const char* key) {
    const cJSON* member = cJSON_GetObjectItem(object, key);
    if (member && !cJSON_IsObject(member)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "config \"%s\" is not an object, ignored\n", key);
        return nullptr;
    }
    return member;
}

// An absent member leaves the value alone. A string outside the word list stores that list's
// fallback, so "ultra" as a grade stores 2 and "3x" as msaa stores 0.
void read_word(AREngineConfigs& configs, const cJSON* object, const char* key, ConfigWordKind kind, int id) {
    if (const cJSON* member = string_member(object, key)) {
        configs.set_config_int(id, config_word_value(kind, member->valuestring));
    }
}

// A size pair is two numbers, each at least 1 and within kMaxConfigSize; anything else keeps the
// earlier size.
void read_size(AREngineConfigs& configs, const cJSON* object, const char* key, int id) {
    const cJSON* member = string_member(object, key);
    if (!member) return;
    // Whatever the parser returns is checked below, so NaN or infinity from a malformed pair is
    // refused, not stored.
    const glm::vec2 size = string_to_vec2(member->valuestring).to_glm();
    // For example, 1280 by 720 is stored, while 0.5 by 720 or 20000 by 720 keeps the earlier size.
    const bool usable = std::isfinite(size.x) && std::isfinite(size.y) && size.x >= 1.0f && size.y >= 1.0f &&
                        size.x <= kMaxConfigSize && size.y <= kMaxConfigSize;
    if (!usable) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "config \"%s\" is not a usable size: %s\n", key, member->valuestring);
        return;
    }
    configs.set_config_vec2(id, size.x, size.y);
}

// A missing score counts as 0; a score of another JSON type, or beyond the int range (which the parser
// would silently clamp), keeps the earlier value.
void read_score(AREngineConfigs& configs, const cJSON* common, const char* key, int id) {
    const cJSON* member = cJSON_GetObjectItem(common, key);
    if (!member) {
        configs.set_config_int(id, 0);
        return;
    }
    // The range test is negated instead of inverted so that NaN, which fails both comparisons, is
    // refused too. For example, 3e9 is refused, and 8200.7 passes and is truncated to 8200.
    if (!cJSON_IsNumber(member) || !(member->valuedouble >= INT_MIN && member->valuedouble <= INT_MAX)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "config \"%s\" is not a usable score, kept the earlier value\n", key);
        return;
    }
    configs.set_config_int(id, static_cast<int>(member->valuedouble));
}

}  // namespace

// The device name, total memory and GL version get no default, so they read as "" or 0 until
// someone stores them.
AREngineConfigs::AREngineConfigs() {
    set_config_int(CFG_DEVICE_OVERAL_GRADE, 2);
    set_config_int(CFG_CPU_GRADE, 2);
    set_config_int(CFG_GPU_GRADE, 2);
    set_config_int(CFG_CHIP_SCORE, 8200);
    set_config_int(CFG_CPU_SCORE, 8200);
    set_config_int(CFG_GPU_SCORE, 8200);
    set_config_vec2(CFG_GLOBAL_RESOLUTION, 1280.0f, 720.0f);
    set_config_int(CFG_GLOBAL_MSAA, MSAA_4X);
    set_config_int(CFG_GLOBAL_SCENE_LOAD, 2);
    set_config_int(CFG_EFFECT_WATER_QUALITY, 2);
    set_config_int(CFG_EFFECT_VERTEX_ANIM_WATER_QUALITY, 3);
    set_config_int(CFG_EFFECT_SHADOW_TYPE, 2);
    set_config_vec2(CFG_EFFECT_SHADOW_MAP_SIZE, 1024.0f, 1024.0f);
    set_config_int(CFG_EFFECT_BLOOM_QUALITY, 2);
    set_config_int(CFG_POST_PROCESS_BLOOM_QUALITY, 2);
    set_config_int(CFG_FILTER_SKIN_TYPE, 1);
    set_config_int(CFG_FILTER_WHITEN_TYPE, 0);
    set_config_int(CFG_FILTER_FACE_SHAPING_QUALITY, 2);
    set_config_int(CFG_FILTER_LUT_QUALITY, 2);
}

AREngineConfigs::~AREngineConfigs() = default;

void AREngineConfigs::update_config(const std::string& json) {
    // Text after the JSON value, or a NUL inside the text, makes the whole text malformed rather than
    // a prefix that happens to parse.
    cJSON* root = json.find('\0') == std::string::npos ? cJSON_ParseWithOpts(json.c_str(), nullptr, true) : nullptr;
    if (!root) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error when parsing json string (AREngineConfigs::update_config)\n");
        return;
    }
    const cJSON* customize = object_member(root, "customize");
    // common is read even when customize is missing, so scores are still stored when the render
    // part is absent or broken.
    const cJSON* common = object_member(root, "common");
    // A missing or malformed customize yields no render object, so it takes the logging branch
    // below.
    const cJSON* render = customize ? object_member(customize, "render") : nullptr;
    if (!render) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error when parsing json string (AREngineConfigs::update_config)\n");
    } else {
        if (const cJSON* global = object_member(render, "global")) {
            read_size(*this, global, "resolution", CFG_GLOBAL_RESOLUTION);
            update_msaa_config(global);
            read_word(*this, global, "scene_load", ConfigWordKind::GRADE, CFG_GLOBAL_SCENE_LOAD);
            read_word(*this, global, "cpu_grade", ConfigWordKind::GRADE, CFG_CPU_GRADE);
            read_word(*this, global, "gpu_grade", ConfigWordKind::GRADE, CFG_GPU_GRADE);
            if (const cJSON* name = string_member(global, "device_name")) {
                set_config_string(CFG_DEVICE_NAME, name->valuestring);
            }
            // chip_grade feeds the overall device grade, not a chip-specific id.
            read_word(*this, global, "chip_grade", ConfigWordKind::GRADE, CFG_DEVICE_OVERAL_GRADE);
        }
        if (const cJSON* effect = object_member(render, "effect")) {
            read_word(*this, effect, "water_quality", ConfigWordKind::GRADE, CFG_EFFECT_WATER_QUALITY);
            read_word(*this, effect, "fountain_quality", ConfigWordKind::GRADE,
                      CFG_EFFECT_VERTEX_ANIM_WATER_QUALITY);
            update_shadow_config(effect);
            read_word(*this, effect, "bloom_quality", ConfigWordKind::GRADE, CFG_EFFECT_BLOOM_QUALITY);
        }
        if (const cJSON* postprocess = object_member(render, "postprocess")) {
            read_word(*this, postprocess, "bloom_quality", ConfigWordKind::GRADE, CFG_POST_PROCESS_BLOOM_QUALITY);
        }
        if (const cJSON* filter = object_member(render, "filter")) {
            read_word(*this, filter, "skin_type", ConfigWordKind::SKIN_TYPE, CFG_FILTER_SKIN_TYPE);
            read_word(*this, filter, "whiten_type", ConfigWordKind::WHITEN_TYPE, CFG_FILTER_WHITEN_TYPE);
            read_word(*this, filter, "face_shaping", ConfigWordKind::GRADE, CFG_FILTER_FACE_SHAPING_QUALITY);
            read_word(*this, filter, "lut_quality", ConfigWordKind::GRADE, CFG_FILTER_LUT_QUALITY);
        }
    }
    if (common) {
        read_score(*this, common, "chip_score", CFG_CHIP_SCORE);
        read_score(*this, common, "cpu_score", CFG_CPU_SCORE);
        read_score(*this, common, "gpu_score", CFG_GPU_SCORE);
    }
    // Freed only after every read, since the member pointers and their strings point into this
    // tree; set_config_string has already copied the name.
    cJSON_Delete(root);
}

void AREngineConfigs::update_msaa_config(const cJSON* object) {
    // Any object holding "msaa" works, so a scene description can pass its own object here, just
    // as update_config passes "global".
    read_word(*this, object, "msaa", ConfigWordKind::MSAA, CFG_GLOBAL_MSAA);
}

void AREngineConfigs::update_shadow_config(const cJSON* object) {
    read_word(*this, object, "shadow_type", ConfigWordKind::SHADOW_TYPE, CFG_EFFECT_SHADOW_TYPE);
    read_size(*this, object, "shadow_map_size", CFG_EFFECT_SHADOW_MAP_SIZE);
}

namespace {

// Truncated toward zero and saturated; NaN gives 0.
int float_to_int(float value) {
    if (std::isnan(value)) return 0;
    // 2147483647.0f rounds up to 2^31 as a float, so this catches every value too large for int:
    // 3e9f gives INT_MAX. Values inside the range truncate, so -2.7 gives -2.
    if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// A setting may be rewritten at run time with a value of another kind (a script storing a float
// under an int id, say), so numbers are read across kinds by value: int and float convert both
// ways and a pair answers with its first number. False for any other mismatch.
bool read_item(const ConfigItemBase* base, int& out) {
    // The comma expression stores the value and then yields true.
    if (const auto* item = dynamic_cast<const ConfigItem<int>*>(base)) return out = item->value(), true;
    if (const auto* item = dynamic_cast<const ConfigItem<float>*>(base)) return out = float_to_int(item->value()), true;
    if (const auto* item = dynamic_cast<const ConfigItem<glm::vec2>*>(base)) {
        return out = float_to_int(item->value().x), true;
    }
    return false;
}

bool read_item(const ConfigItemBase* base, float& out) {
    if (const auto* item = dynamic_cast<const ConfigItem<float>*>(base)) return out = item->value(), true;
    if (const auto* item = dynamic_cast<const ConfigItem<int>*>(base)) return out = static_cast<float>(item->value()), true;
    if (const auto* item = dynamic_cast<const ConfigItem<glm::vec2>*>(base)) return out = item->value().x, true;
    return false;
}

// Strings and pairs take this path and must match the stored type exactly; a string read from an
// int item fails, and the caller returns "".
template <typename T>
bool read_item(const ConfigItemBase* base, T& out) {
    const auto* item = dynamic_cast<const ConfigItem<T>*>(base);
    if (item) out = item->value();
    return item != nullptr;
}

}  // namespace

template <typename T>
T AREngineConfigs::_get(int id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _items.find(id);
    // A missing id gives T() without a log line, unlike a type mismatch.
    if (it == _items.end()) return T();
    T value{};
    // The lock is held while the value is copied out; items never change, so the copy matches what
    // was stored.
    if (!read_item(it->second.get(), value)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "config %d is read as another type than it holds\n", id);
    }
    return value;
}

template <typename T>
void AREngineConfigs::_set(int id, const T& value, bool at_runtime) {
    // The item is allocated before locking, so the locked section is only the map assignment.
    auto item = std::make_shared<ConfigItem<T>>(value);
    std::lock_guard<std::mutex> lock(_mutex);
    _items[id] = std::move(item);
    // A plain setter leaves an existing mark in place; only clear_changed_at_runtime removes it.
    if (at_runtime) _changed_at_runtime.insert(id);
}

int AREngineConfigs::get_config_int(int id) const { return _get<int>(id); }
float AREngineConfigs::get_config_float(int id) const { return _get<float>(id); }
std::string AREngineConfigs::get_config_string(int id) const { return _get<std::string>(id); }
glm::vec2 AREngineConfigs::get_config_vec2(int id) const { return _get<glm::vec2>(id); }

void AREngineConfigs::set_config_int(int id, int value) { _set(id, value, false); }
void AREngineConfigs::set_config_float(int id, float value) { _set(id, value, false); }
void AREngineConfigs::set_config_string(int id, const std::string& value) { _set(id, value, false); }
void AREngineConfigs::set_config_vec2(int id, float x, float y) { _set(id, glm::vec2(x, y), false); }

void AREngineConfigs::set_config_int_runtime(int id, int value) { _set(id, value, true); }
void AREngineConfigs::set_config_float_runtime(int id, float value) { _set(id, value, true); }
void AREngineConfigs::set_config_string_runtime(int id, const std::string& value) { _set(id, value, true); }
void AREngineConfigs::set_config_vec2_runtime(int id, float x, float y) { _set(id, glm::vec2(x, y), true); }

bool AREngineConfigs::is_changed_at_runtime(int id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _changed_at_runtime.count(id) != 0;
}

void AREngineConfigs::clear_changed_at_runtime(int id) {
    std::lock_guard<std::mutex> lock(_mutex);
    _changed_at_runtime.erase(id);
}

}  // namespace ae
