// The engine's one store of device and quality settings, addressed by the ids of
// ar_engine_config_ids.h. Java fills it from one JSON text, the application start adds the device's
// memory and GL version, scene descriptions add anti-aliasing and shadows, and scripts may change
// values while a case runs.
#pragma once

#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/config_item.h"
#include "engine/base/utils/cjson_fwd.h"
#include "engine/base/utils/singleton.h"

namespace ae {

class AREngineConfigs : public Singleton<AREngineConfigs> {
public:
    ~AREngineConfigs() override;

    // Stores what the configuration JSON holds. A text that does not parse stores nothing; members of
    // the wrong JSON type and sizes out of range are refused with a log line and keep their value.
    void update_config(const std::string& json);
    // Reads "msaa" of `object` into CFG_GLOBAL_MSAA.
    void update_msaa_config(const cJSON* object);
    // Reads "shadow_type" and "shadow_map_size" of `object` into CFG_EFFECT_SHADOW_TYPE and
    // CFG_EFFECT_SHADOW_MAP_SIZE.
    void update_shadow_config(const cJSON* object);

    // An id without a value gives 0, 0.0, "" or (0, 0). Numbers are read across kinds by value (int
    // and float both ways, a pair as its first number); a string or pair of another kind reads empty.
    int get_config_int(int id) const;
    float get_config_float(int id) const;
    std::string get_config_string(int id) const;
    glm::vec2 get_config_vec2(int id) const;

    void set_config_int(int id, int value);
    void set_config_float(int id, float value);
    void set_config_string(int id, const std::string& value);
    void set_config_vec2(int id, float x, float y);

    // As the setters, and the id is marked changed until its consumer clears the mark.
    void set_config_int_runtime(int id, int value);
    void set_config_float_runtime(int id, float value);
    void set_config_string_runtime(int id, const std::string& value);
    void set_config_vec2_runtime(int id, float x, float y);

    bool is_changed_at_runtime(int id) const;
    void clear_changed_at_runtime(int id);

private:
    friend class Singleton<AREngineConfigs>;
    // A fresh store holds the defaults.
    AREngineConfigs();

    template <typename T>
    T _get(int id) const;
    template <typename T>
    void _set(int id, const T& value, bool at_runtime);

    // Writers and readers run on the Java, render and IO threads; items are immutable, so the lock
    // only guards the map and the set.
    mutable std::mutex _mutex;
    std::map<int, std::shared_ptr<ConfigItemBase>> _items;
    std::set<int> _changed_at_runtime;
};

}  // namespace ae
