// The platform's key-value store, for settings that outlive a case.
#pragma once

#include <string>

namespace ae {

class ARPreferenceInterface {
public:
    virtual void set_value(int scope, const std::string& key, const std::string& value) = 0;
    virtual std::string get_value(int scope, const std::string& key) = 0;
    virtual ~ARPreferenceInterface() = default;
};

}  // namespace ae
