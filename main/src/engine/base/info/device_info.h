// What the engine asks the platform about the device: OS version and model from the system
// properties, total memory from the kernel's memory report, and the version of the current GL context.
#pragma once

#include <string>

namespace ae {

// The system property `name`, or "" with `error` describing the failure. `error` is "" on success.
std::string pri_get_system_property(const std::string& name, std::string& error);

std::string get_os_version();
// Logs the failure, since a device without a model name is worth knowing about.
std::string get_device_model();

// Total memory in megabytes, 0 when it cannot be read.
float get_total_memory();
// The same from a memory report at `meminfo_path`, laid out as the kernel's /proc/meminfo.
float get_total_memory(const std::string& meminfo_path);

// The version text of the GL context current on the calling thread; "" without one.
std::string get_graphics_api_version();

}  // namespace ae
