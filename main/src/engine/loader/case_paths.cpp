#include "engine/loader/case_paths.h"

#include "engine/base/luavm/script_files.h"
#include "engine/base/utils/file_utils.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

bool path_stays_in_case(const std::string& path, const char* what) {
    // Names are resolved from the part after their last backslash, so both separators split.
    std::string parts = path;
    for (char& c : parts) {
        if (c == '\\') c = '/';
    }
    bool escapes = !parts.empty() && parts[0] == '/';
    for (const std::string& part : split_string(parts, '/')) {
        if (part == "..") escapes = true;
    }
    if (!escapes) {
        const std::string folder = ResourceManager::get_instance()->get_base_path();
        const std::string full = ResourceManager::get_instance()->get_resource_path(path);
        std::string resolved;
        // resolve_inside_folder logs its own refusal of a link out.
        if (!folder.empty() && file_exists(full) && !resolve_inside_folder(folder, path, resolved)) escapes = true;
    }
    if (escapes) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s path %s leaves the case folder, not used\n", what, path.c_str());
    }
    return !escapes;
}

}  // namespace ae
