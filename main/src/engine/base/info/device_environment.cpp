/*
 * Fills the scripts' environment map with device facts. Only the OS version is read live from the
 * system properties; everything else is read from the shared configuration store, so each value is
 * whatever was last stored there, or its empty or zero default.
 */
#include "engine/base/info/device_environment.h"

#include "engine/base/bridge/map_data.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/base/info/device_info.h"

namespace ae {

void collect_device_info(MapData& environment) {
    const AREngineConfigs* configs = AREngineConfigs::get_instance();
    environment.put_string("os_version", get_os_version());
    environment.put_string("device_name", configs->get_config_string(CFG_DEVICE_NAME));
    // get_config_float also reads an int stored under this id, converted by value.
    environment.put_float("device_memory", configs->get_config_float(CFG_DEVICE_TOTAL_MEMORY));
    environment.put_string("graphic_api_version", configs->get_config_string(CFG_GRAPHIC_API_VERSION));
    environment.put_int("cpu_grade", configs->get_config_int(CFG_CPU_GRADE));
    environment.put_int("gpu_grade", configs->get_config_int(CFG_GPU_GRADE));
    environment.put_int("cpu_score", configs->get_config_int(CFG_CPU_SCORE));
    environment.put_int("gpu_score", configs->get_config_int(CFG_GPU_SCORE));
}

}  // namespace ae
