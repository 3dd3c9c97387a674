// Paths a case names (scene files, models, particles, pictures, textures) come with downloaded
// content: they must stay inside the case folder.
#pragma once

#include <string>

namespace ae {

// False, with a log line naming `what`, for an absolute path, one with a ".." part, or one whose
// existing file is a link out of the case folder. A path to no file yet passes: its reader reports
// the missing file.
bool path_stays_in_case(const std::string& path, const char* what);
// The same test without the log line, for readers that report the refusal their own way.
bool case_path_is_inside(const std::string& path);

}  // namespace ae
