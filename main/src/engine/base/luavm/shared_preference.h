// The platform's key-value preferences for scripts; the int is passed through to the platform.
#pragma once

#include <string>

namespace ae {

class SharedPreference {
public:
    // Nothing happens while the platform has installed no preference store.
    static void set_value(int scope, const std::string& key, const std::string& value);
    // Empty while the platform has installed no preference store.
    static std::string get_value(int scope, const std::string& key);
};

}  // namespace ae
