#include "engine/loader/case_paths.h"

#include "engine/base/luavm/script_files.h"
#include "engine/base/utils/file_utils.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

bool case_path_is_inside(const std::string& path) {
    // Names are resolved from the part after their last backslash, so both separators split.
    std::string parts = path;
    for (char& c : parts) {
        if (c == '\\') c = '/';
    }
    if (!parts.empty() && parts[0] == '/') return false;
    for (const std::string& part : split_string(parts, '/')) {
        if (part == "..") return false;
    }
    const std::string folder = ResourceManager::get_instance()->get_base_path();
    const std::string full = ResourceManager::get_instance()->get_resource_path(path);
    std::string resolved;
    // resolve_inside_folder logs its own refusal of a link out.
    return folder.empty() || !file_exists(full) || resolve_inside_folder(folder, path, resolved);
}

bool path_stays_in_case(const std::string& path, const char* what) {
    const bool inside = case_path_is_inside(path);
    if (!inside) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s path %s leaves the case folder, not used\n", what, path.c_str());
    return inside;
}

}  // namespace ae
