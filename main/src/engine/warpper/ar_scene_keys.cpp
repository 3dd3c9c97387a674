// The script scene's key-value properties. A scene is a node, but the node keys mean nothing on
// it: they stay declared (a script may ask) and setting or getting one does nothing.
#include <cstring>
#include <string>
#include <typeinfo>

#include "engine/base/math/ar_vec2.h"
#include "engine/loader/batch/batch.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

// Reinterprets the untyped property buffer as the key's declared type. Nothing checks that the
// caller passed that type.
template <class T>
T& out(void* value) {
    return *static_cast<T*>(value);
}

template <class T>
const T& in(const void* value) {
    return *static_cast<const T*>(value);
}

// A null setter makes the key read-only, so setting it does nothing. A null getter makes it
// write-only, so getting it leaves the caller's value untouched.
struct SceneKey {
    const char* key;
    const std::type_info& type;
    void (*set)(ARScene& scene, const void* value);
    void (*get)(ARScene& scene, void* out);
};

// These names are declared as bool keys under "interaction/" and are served by the user
// interaction config, not by the key table.
const char* const k_interaction_keys[] = {
    "disable_all",          "disable_pinch",
    "disable_click",        "disable_scroll",
    "disable_long_press",   "disable_double_click",
    "disable_single_finger_scroll", "disable_two_finger_scroll",
    "enable_touch_zone",
};

// The "interaction/plane_move_limit" row has no setter, and its getter always writes (0, 0).
const SceneKey k_scene_keys[] = {
    {"name", typeid(std::string), nullptr, [](ARScene& s, void* o) { out<std::string>(o) = s.get_scene_name(); }},
    {"visible", typeid(bool), [](ARScene& s, const void* v) { s.set_visible(in<bool>(v)); },
     [](ARScene& s, void* o) { out<bool>(o) = s.is_visible(); }},
    {"interaction/plane_move_limit", typeid(ARVec2), nullptr, [](ARScene&, void* o) { out<ARVec2>(o) = ARVec2(0, 0); }},
    {"offscreen_guidance/enabled", typeid(bool),
     [](ARScene& s, const void* v) { s.set_show_offscreen_guidance(in<bool>(v)); },
     [](ARScene& s, void* o) { out<bool>(o) = s.get_offscreen_guidance_enabled(); }},
    {"offscreen_guidance/target_node_name", typeid(std::string),
     [](ARScene& s, const void* v) { s.set_offscreen_guidance_target(in<std::string>(v)); }, nullptr},
    {"offscreen_guidance/current_state", typeid(std::string), nullptr,
     [](ARScene& s, void* o) { out<std::string>(o) = s.is_guidance_shown() ? "show" : "hide"; }},
    {"batch_load/loading_state", typeid(std::string), nullptr,
     [](ARScene& s, void* o) {
         // When the current batch id names no batch, the output keeps whatever the caller put in
         // it. The same holds for loading_progress.
         if (Batch* batch = s.get_batch(s.get_current_batch_id())) out<std::string>(o) = batch->get_status();
     }},
    {"batch_load/loading_progress", typeid(float), nullptr,
     [](ARScene& s, void* o) {
         if (Batch* batch = s.get_batch(s.get_current_batch_id())) out<float>(o) = batch->get_progress();
     }},
};

// Linear search on the full key, returning the first match, or null for an unknown key.
const SceneKey* find_key(const std::string& key) {
    for (const SceneKey& entry : k_scene_keys) {
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

// Only the listed names count. "plane_move_limit" is not listed, so "interaction/plane_move_limit"
// falls through to the key table.
bool is_interaction_key(const std::string& group, const std::string& name) {
    if (group != "interaction") return false;
    for (const char* known : k_interaction_keys) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

void ARScene::declare_properties() {
    // Table keys are declared first, in table order, and then every interaction switch is declared
    // as a bool.
    for (const SceneKey& entry : k_scene_keys) declare_property(entry.key, entry.type);
    for (const char* name : k_interaction_keys) declare_property(std::string("interaction/") + name, typeid(bool));
}

void ARScene::on_set_property(const std::string& key, const std::string& group, const std::string& name,
                              const void* value) {
    // Interaction switches are checked before the table. For example, setting
    // "interaction/enable_touch_zone" updates the config without sending the switches to the
    // platform, while "interaction/disable_click" updates it and sends them.
    if (is_interaction_key(group, name)) {
        set_user_interaction_config(name, in<bool>(value));
        return;
    }
    const SceneKey* entry = find_key(key);
    // Unknown keys and read-only keys are ignored without a log.
    if (entry && entry->set) entry->set(*this, value);
}

void ARScene::on_get_property(const std::string& key, const std::string& group, const std::string& name,
                              void* value) {
    if (is_interaction_key(group, name)) {
        const int* option = get_user_interaction_config().find_option(name);
        // An option the config does not know reads false; any nonzero value reads true.
        out<bool>(value) = option && *option != 0;
        return;
    }
    const SceneKey* entry = find_key(key);
    // Unknown keys and write-only keys leave the caller's value as it was.
    if (entry && entry->get) entry->get(*this, value);
}

}  // namespace ae
