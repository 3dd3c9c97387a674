#include "engine/base/luavm/shared_preference.h"

#include "engine/base/bridge/ar_preference_interface.h"
#include "engine/base/luavm/script_host.h"

namespace ae {

void SharedPreference::set_value(int scope, const std::string& key, const std::string& value) {
    if (ARPreferenceInterface* store = script_host_preference()) store->set_value(scope, key, value);
}

std::string SharedPreference::get_value(int scope, const std::string& key) {
    ARPreferenceInterface* store = script_host_preference();
    return store ? store->get_value(scope, key) : std::string();
}

}  // namespace ae
