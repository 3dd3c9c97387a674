// Paths a case names (scene files, models, particles, pictures, textures) come with downloaded
// content: they must stay inside the case folder.
#pragma once

#include <string>

namespace ae {

// False, with a log line naming `what`, for an absolute path, one with a ".." part, or one whose
// existing file is a link out of the case folder. A path to no file yet passes: its reader reports
// the missing file.
bool path_stays_in_case(const std::string& path, const char* what);

}  // namespace ae
