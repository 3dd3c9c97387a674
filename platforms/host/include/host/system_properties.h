// Lets tests and the main job decide what the host's system properties hold.
#pragma once

#include <string>

namespace ae::host {

void set_system_property(const std::string& name, const std::string& value);
void clear_system_properties();

}  // namespace ae::host
