// The start parameters of the engine: window and preview sizes, platform and resource folders.
// The platform fills one when it creates the main application; the controller keeps it by value
// and every application works on a copy of its own.
#pragma once

#include <string>

namespace ae {

struct ARApplicationContext {
    // -1 until the first case is loaded.
    int case_id = -1;
    int window_width = 720;
    int window_height = 1280;
    int preview_width = 720;
    int preview_height = 1280;
    std::string platform_name = "undefined";
    std::string resource_path;
    std::string resource_path_extra;
    // The platform's fifth start argument, carried for the runtime as given.
    float platform_value = 1.0f;
};

}  // namespace ae
