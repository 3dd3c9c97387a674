/*
 * Defines the values of the Constants statics and the handshake that compares the Java side's
 * version text with `version`.
 */
#include "engine/log/constants.h"

namespace ae {

const std::string Constants::version = "4.10.0";
// Dynamic initialisation inside one file follows definition order, so this copy sees `version`
// only because `version` is defined above it.
std::string Constants::compatible_version = Constants::version;
const std::string Constants::lumivo_version = "2.0.0";
const std::string Constants::face_ar_version = "2.2.0";
const std::string Constants::future_version = "9.9.9";
const std::string Constants::low_version_def_app_name = "low_version_default_application";
const std::string Constants::default_lua_file = "default.lua";
const std::string Constants::def_shadow_map_shader = "res/shader/shadow_map_depth_shader";
const std::string Constants::def_pod_shader_path = "res/shader/pod-gles";
const std::string Constants::def_no_bone_pod_shader_path = "res/shader/nobone-pod-gles";
bool Constants::s_sdk_and_so_version_is_identical = false;

// Each call overwrites the flag, so a later mismatching call turns it back to false.
bool Constants::check_version(const std::string& java_version) {
    s_sdk_and_so_version_is_identical = java_version == version;
    return s_sdk_and_so_version_is_identical;
}

}  // namespace ae
