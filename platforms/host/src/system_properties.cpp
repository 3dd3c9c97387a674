/*
 * Keeps system properties in a process-wide map. set_system_property and clear_system_properties
 * change it and __system_property_get reads it, all under one mutex.
 */
#include <sys/system_properties.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/system_properties.h"

namespace {

std::mutex g_mutex;
std::map<std::string, std::string>& properties() {
    static std::map<std::string, std::string> map;
    return map;
}

}  // namespace

namespace ae::host {

void set_system_property(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    properties()[name] = value;
}

void clear_system_properties() {
    std::lock_guard<std::mutex> lock(g_mutex);
    properties().clear();
}

}  // namespace ae::host

extern "C" int __system_property_get(const char* name, char* value) {
    if (!value) return 0;
    value[0] = '\0';
    if (!name) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = properties().find(name);
    if (it == properties().end()) return 0;
    // A value longer than PROP_VALUE_MAX - 1 bytes is cut, so the value and its terminator fit a
    // PROP_VALUE_MAX buffer. The copied length is what the call returns.
    const size_t length = std::min(it->second.size(), static_cast<size_t>(PROP_VALUE_MAX - 1));
    std::memcpy(value, it->second.data(), length);
    value[length] = '\0';
    return static_cast<int>(length);
}
