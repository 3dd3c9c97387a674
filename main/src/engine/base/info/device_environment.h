// Copies what the engine knows about the device into the environment map that scripts read.
#pragma once

namespace ae {

class MapData;

// Writes "os_version", "device_name", "device_memory", "graphic_api_version", "cpu_grade",
// "gpu_grade", "cpu_score" and "gpu_score", replacing earlier values. The OS version comes from the
// system properties, the rest from the engine configuration.
void collect_device_info(MapData& environment);

}  // namespace ae
