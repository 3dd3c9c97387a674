// Version texts, default resource paths and the version handshake with the Java side.
#pragma once

#include <string>

namespace ae {

class Constants {
public:
    static const std::string version;
    // Starts as a copy of `version`; a loaded case overwrites it with the version it declares.
    static std::string compatible_version;
    static const std::string lumivo_version;
    static const std::string face_ar_version;
    static const std::string future_version;
    static const std::string low_version_def_app_name;
    static const std::string default_lua_file;
    static const std::string def_shadow_map_shader;
    static const std::string def_pod_shader_path;
    static const std::string def_no_bone_pod_shader_path;
    // The default perspective camera: its eye on +z at this distance looking at the origin, and
    // its vertical field of view in degrees.
    static constexpr float default_camera_distance = 1536.0f;
    static constexpr float default_camera_fov = 56.144978f;
    static constexpr float arkit_fov = 60.0f;
    // Whether the Java side was built for this very `version`; every native refuses work while false.
    static bool s_sdk_and_so_version_is_identical;

    static bool check_version(const std::string& java_version);
};

}  // namespace ae
