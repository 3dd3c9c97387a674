/*
 * Queries the Android system properties, the kernel memory report and the current GL context for
 * device facts. Each query returns an empty string or 0 on failure instead of throwing. Only
 * get_device_model logs a failed property lookup; get_os_version drops the error.
 */
#include "engine/base/info/device_info.h"

#include <GLES2/gl2.h>
#include <sys/system_properties.h>

#include <cctype>
#include <cstdint>
#include <fstream>

#include "engine/log/log.h"

namespace ae {

namespace {

// Digits of a kilobyte count; more than this would not fit the 64-bit conversion.
constexpr size_t kMaxKilobyteDigits = 18;

}  // namespace

std::string pri_get_system_property(const std::string& name, std::string& error) {
    error.clear();
    char value[PROP_VALUE_MAX] = {};
    // The getter returns the value's length, so an empty property is treated as a failure, the
    // same as a missing one.
    if (__system_property_get(name.c_str(), value) <= 0) {
        error = std::string(__func__) + "(): get " + name + "failed ! ";
        return std::string();
    }
    return std::string(value);
}

std::string get_os_version() {
    std::string error;
    // The error is discarded, so a missing version just reads as "".
    return pri_get_system_property("ro.build.version.release", error);
}

std::string get_device_model() {
    std::string error;
    std::string model = pri_get_system_property("ro.product.model", error);
    if (!error.empty()) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s\n", error.c_str());
    return model;
}

float get_total_memory() { return get_total_memory("/proc/meminfo"); }

// The file is read directly rather than through a shell pipeline: same digits, no process spawned.
float get_total_memory(const std::string& meminfo_path) {
    // A missing file fails every getline, and the function returns 0.
    std::ifstream report(meminfo_path);
    std::string line;
    bool found = false;
    while (!found && std::getline(report, line)) found = line.find("MemTotal:") != std::string::npos;
    if (!found) return 0.0f;
    std::string digits;
    // Every digit on the line is kept in order: "MemTotal:  3809124 kB" gives "3809124".
    for (char c : line) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    }
    // 18 digits stay below the int64 limit of about 9.2e18, so stoll cannot throw here.
    if (digits.empty() || digits.size() > kMaxKilobyteDigits) return 0.0f;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "print_device_info RAM信息%sOK\n", digits.c_str());
    const int64_t kilobytes = std::stoll(digits);
    // Kilobytes to megabytes: 3809124 kB gives 3719.85 MB.
    return static_cast<float>(static_cast<double>(kilobytes) * (1.0 / 1024.0));
}

std::string get_graphics_api_version() {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        print_log(LEVEL_INFO, MODULE_DEFAULT, "%s GL_VERSION == NULL", __func__);
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(version));
}

}  // namespace ae
